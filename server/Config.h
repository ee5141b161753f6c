#pragma once
// Zones and preset rooms (from the JSON config file) and the command-line
// options of quillon-server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gameserver {

struct RoomConfig {
    std::string name;
    bool isGame = true;
    std::int32_t maxUsers = 2;
};

struct ZoneConfig {
    std::string name;
    std::vector<RoomConfig> rooms;
    // Users may create rooms of at most this many users; 0 forbids creating rooms.
    std::int32_t userRoomMaxUsers = 0;
};

struct ServerConfig {
    std::vector<ZoneConfig> zones;
};

// Parses the config text; on failure returns nothing and sets `error`.
std::optional<ServerConfig> parseServerConfig(const std::string& text, std::string& error);
std::optional<ServerConfig> loadServerConfig(const std::string& path, std::string& error);

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 9933;  // 0: any free port, printed at start
    std::string configPath;
    double idleTimeoutSeconds = 300;
    double loginTimeoutSeconds = 5;
    int maxConnections = 10000;
    double rateLimit = 50;  // requests per second per connection
    int threads = 2;
    bool quiet = false;  // no per-connection info lines
};

// Parses argv; on failure returns nothing and sets `error` (also for --help,
// with the usage text in `error`).
std::optional<ServerOptions> parseServerOptions(int argc, char** argv, std::string& error);
std::string serverUsage();

}  // namespace gameserver
