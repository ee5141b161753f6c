#pragma once
// Addresses of the two web services the diagnostics post to: the statistics
// service (device report) and the bug-report service (bug reports, serious
// logs). Each service's host is a stored setting with no built-in value; the
// scheme, ports and paths are the services' own and fixed here.
#include <string>
#include <string_view>

struct ServiceAddress {
    static constexpr const char* STATISTICS_HOST_KEY = "statisticsHost";
    static constexpr const char* BUG_REPORT_HOST_KEY = "bugReportHost";
    static constexpr const char* REGISTER_PATH = "/Statistiques/Register";
    static constexpr const char* MESSAGE_PATH = "/Statistiques/Message";
    static constexpr int DEFAULT_PORT = 0;  // the scheme's own (443)
    static constexpr int BUG_REPORT_PORT = 8443;

    // A bare host name or IPv4 address: letters, digits, '.' and '-'. Anything
    // more (a '/', '@', ':' or '?') would let the setting move the request to
    // another path, port or user than the service's.
    static bool isHostName(std::string_view host);

    // "https://<stored host>[:port]" for the host stored under hostKey; empty
    // when the setting is unset, and empty with an error logged when it holds
    // something other than a host name.
    static std::string storedBase(const char* hostKey, int port = DEFAULT_PORT);
};
