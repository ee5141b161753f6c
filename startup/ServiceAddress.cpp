/*
 * Builds a service's base address from a stored host, which must pass isHostName() before it
 * enters the URL. An unset and a rejected host both give empty text, so callers test for that
 * before adding a path.
 */
#include "startup/ServiceAddress.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

bool ServiceAddress::isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string ServiceAddress::storedBase(const char* hostKey, int port) {
    const std::string host = engine::Settings::instance().getString(hostKey);
    if (host.empty()) return {};
    if (!isHostName(host)) {
        engine::Log::error(std::string("The stored ") + hostKey +
                           " is not a host name; the service is left unset");
        return {};
    }
    // Port 8443 appends ":8443"; 0 appends nothing.
    return "https://" + host + (port > 0 ? ":" + std::to_string(port) : std::string());
}
