#pragma once
// Zones and preset rooms (from the JSON config file) and the command-line
// options of quillon-server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gameserver/protocol/Limits.h"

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
    // The room whose users look at the zone's room list (one of `rooms`); empty
    // when the zone has none, and then every user of the zone looks at it.
    std::string lobby;
    // How the zone's clients write their moves ("presetRooms", "hostRooms");
    // empty: the zone's game rooms relay move variables unchecked.
    std::string referee;
};

struct ServerConfig {
    std::vector<ZoneConfig> zones;
};

// Parses the config text; on failure returns nothing and sets `error`. A zone
// whose room list could not reach a client at login is refused here.
std::optional<ServerConfig> parseServerConfig(const std::string& text, std::string& error);
// Reads at most kMaxConfigFileBytes; a longer file is refused unread.
std::optional<ServerConfig> loadServerConfig(const std::string& path, std::string& error);

// A place the server looks for zones.json when --config is not given.
struct ConfigLocation {
    std::string path;
    std::string where;  // "beside the executable", ...
};
// In order: beside the executable, in the installed data folder (found from the
// executable's folder, then at the configured prefix), in the source tree.
std::vector<ConfigLocation> defaultConfigLocations();
// The first of `locations` that is a readable file, if any.
std::optional<ConfigLocation> findConfig(const std::vector<ConfigLocation>& locations);

struct ServerOptions {
    enum class Command { Serve, Help, Version };
    Command command = Command::Serve;
    std::string bind = "127.0.0.1";  // an address, or a host name that resolves to one
    std::uint16_t port = 9933;       // 0: any free port, printed at start
    std::string configPath;          // empty: the first of defaultConfigLocations() found
    std::string dataDir;             // the database's folder; empty: no database
    bool syncFull = false;           // --sync full: each commit synced to the disk
    double idleTimeoutSeconds = kDefaultIdleTimeoutSeconds;
    double loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
    int maxConnections = kDefaultMaxConnections;
    double rateLimit = kDefaultRateLimit;  // requests per second per connection
    int threads = kDefaultThreads;
    bool quiet = false;  // no per-connection info lines
    // The referee of the game rooms of zones that name their move codes.
    bool referee = true;
    double seatSilenceSeconds = kDefaultSeatSilenceSeconds;  // a seat this silent is away
    double graceSeconds = kDefaultGraceSeconds;              // away this long: the game is lost
    double turnTimeSeconds = 0;                              // 0: turns have no time limit
};

// Parses argv; on failure returns nothing and sets `error`.
std::optional<ServerOptions> parseServerOptions(int argc, char** argv, std::string& error);
// The usage text; it names the config file used when --config is not given.
std::string serverUsage(const std::vector<ConfigLocation>& locations);
// "quillon-server <version of the project>".
std::string serverVersion();

}  // namespace gameserver
