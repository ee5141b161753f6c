#pragma once
// Where the game server is. Both online connections read it when they are
// made: the stored settings "gameServerHost" (text) and "gameServerPort"
// (integer), "127.0.0.1" and 9933 while they are unset. A run may be pointed
// elsewhere for its own lifetime (the command line's --server), which wins
// over the settings and is never stored.
#include <optional>
#include <string>
#include <string_view>

namespace GameServerAddress {

inline constexpr const char* kHostKey = "gameServerHost";
inline constexpr const char* kPortKey = "gameServerPort";
inline constexpr const char* kDefaultHost = "127.0.0.1";
inline constexpr int kDefaultPort = 9933;

struct Address {
    std::string host;
    int port = kDefaultPort;
    friend bool operator==(const Address&, const Address&) = default;
};

// The address to connect to now. A stored port outside 1..65535 or an empty
// host is logged and replaced by the default.
std::string host();
int port();

// "host:port" (the port 1..65535, the host not empty); nothing otherwise.
std::optional<Address> parse(std::string_view text);

void overrideForRun(Address address);
void clearOverride();

}  // namespace GameServerAddress
