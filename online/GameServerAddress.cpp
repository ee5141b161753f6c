/*
 * Answers where to connect by trying the run's override first, then the stored setting, then the
 * default. The override is one shared value that host() and port() both read, so while it is set
 * neither looks at the settings. parse() only turns text into an address; it takes effect when
 * handed to overrideForRun().
 */
#include "online/GameServerAddress.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace GameServerAddress {

namespace {
// A function-local static is made at first use, so the override can be set or read at any point of
// start-up.
std::optional<Address>& runOverride() {
    static std::optional<Address> address;
    return address;
}
bool validPort(int port) {
    return port >= 1 && port <= 65535;
}
}  // namespace

std::string host() {
    if (const auto& o = runOverride()) return o->host;
    const engine::Settings& settings = engine::Settings::instance();
    if (!settings.hasKey(kHostKey)) return kDefaultHost;
    std::string stored = settings.getString(kHostKey);
    if (stored.empty()) {
        engine::Log::warning(std::string("The stored ") + kHostKey + " is empty; using " +
                             kDefaultHost);
        return kDefaultHost;
    }
    return stored;
}

int port() {
    if (const auto& o = runOverride()) return o->port;
    const engine::Settings& settings = engine::Settings::instance();
    if (!settings.hasKey(kPortKey)) return kDefaultPort;
    const int stored = settings.getInt(kPortKey, kDefaultPort);
    if (!validPort(stored)) {
        engine::Log::warning(std::string("The stored ") + kPortKey + " " + std::to_string(stored) +
                             " is not a port; using " + std::to_string(kDefaultPort));
        return kDefaultPort;
    }
    return stored;
}

std::optional<Address> parse(std::string_view text) {
    // Splitting at the last colon lets the host contain colons: "a:b:80" gives host "a:b" and port
    // 80. A colon in first place would leave the host empty.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    int value = 0;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // The conversion stops at the first character that does not fit, so the end check rejects
    // "80x"; an empty port reports an error, and "70000" converts but fails the range check.
    if (ec != std::errc() || end != portText.data() + portText.size() || !validPort(value))
        return std::nullopt;
    return Address{std::string(text.substr(0, colon)), value};
}

void overrideForRun(Address address) {
    runOverride() = std::move(address);
}

void clearOverride() {
    runOverride().reset();
}

}  // namespace GameServerAddress
