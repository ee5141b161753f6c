#include "server/Config.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#ifndef QUILLON_DEFAULT_SERVER_CONFIG
#define QUILLON_DEFAULT_SERVER_CONFIG "assets/server/zones.json"
#endif

namespace gameserver {
namespace {
using nlohmann::json;

bool readRoom(const json& j, RoomConfig& room, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "a room has no \"name\" string";
        return false;
    }
    room.name = j["name"].get<std::string>();
    if (room.name.empty() || room.name.size() > 32) {
        error = "room name \"" + room.name + "\" must have 1 to 32 bytes";
        return false;
    }
    if (j.contains("isGame")) {
        if (!j["isGame"].is_boolean()) {
            error = "room \"" + room.name + "\": \"isGame\" is not a boolean";
            return false;
        }
        room.isGame = j["isGame"].get<bool>();
    }
    if (j.contains("maxUsers")) {
        if (!j["maxUsers"].is_number_integer() || j["maxUsers"].get<std::int64_t>() < 1 ||
            j["maxUsers"].get<std::int64_t>() > 1000000) {
            error = "room \"" + room.name + "\": \"maxUsers\" must be an integer from 1 to 1000000";
            return false;
        }
        room.maxUsers = j["maxUsers"].get<std::int32_t>();
    }
    return true;
}

bool parseNumber(const std::string& s, double& out) {
    std::istringstream in(s);
    in >> out;
    return in && in.eof();
}
bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::optional<ServerConfig> parseServerConfig(const std::string& text, std::string& error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    if (!j.contains("zones") || !j["zones"].is_array() || j["zones"].empty()) {
        error = "\"zones\" must be a non-empty array";
        return std::nullopt;
    }
    ServerConfig config;
    std::set<std::string> zoneNames;
    for (const auto& z : j["zones"]) {
        ZoneConfig zone;
        if (!z.is_object() || !z.contains("name") || !z["name"].is_string() ||
            z["name"].get<std::string>().empty()) {
            error = "a zone has no \"name\" string";
            return std::nullopt;
        }
        zone.name = z["name"].get<std::string>();
        if (!zoneNames.insert(zone.name).second) {
            error = "zone \"" + zone.name + "\" appears twice";
            return std::nullopt;
        }
        if (z.contains("userRoomMaxUsers")) {
            if (!z["userRoomMaxUsers"].is_number_integer() ||
                z["userRoomMaxUsers"].get<std::int64_t>() < 0 ||
                z["userRoomMaxUsers"].get<std::int64_t>() > 1000) {
                error = "zone \"" + zone.name + "\": \"userRoomMaxUsers\" must be 0 to 1000";
                return std::nullopt;
            }
            zone.userRoomMaxUsers = z["userRoomMaxUsers"].get<std::int32_t>();
        }
        if (z.contains("rooms")) {
            if (!z["rooms"].is_array()) {
                error = "zone \"" + zone.name + "\": \"rooms\" is not an array";
                return std::nullopt;
            }
            std::set<std::string> roomNames;
            for (const auto& r : z["rooms"]) {
                RoomConfig room;
                if (!readRoom(r, room, error)) {
                    error = "zone \"" + zone.name + "\": " + error;
                    return std::nullopt;
                }
                if (!roomNames.insert(room.name).second) {
                    error = "zone \"" + zone.name + "\": room \"" + room.name + "\" appears twice";
                    return std::nullopt;
                }
                zone.rooms.push_back(room);
            }
        }
        config.zones.push_back(std::move(zone));
    }
    return config;
}

std::optional<ServerConfig> loadServerConfig(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto config = parseServerConfig(ss.str(), error);
    if (!config) error = path + ": " + error;
    return config;
}

std::string serverUsage() {
    return "usage: quillon-server [options]\n"
           "  --port N             TCP port (default 9933; 0 picks a free port)\n"
           "  --bind ADDRESS       address to listen on (default 127.0.0.1)\n"
           "  --config FILE        zones and rooms (default " QUILLON_DEFAULT_SERVER_CONFIG
           ")\n"
           "  --idle-timeout S     close connections silent for S seconds (default 300)\n"
           "  --login-timeout S    close sockets not logged in after S seconds (default 5)\n"
           "  --max-connections N  refuse sockets past N connections (default 10000)\n"
           "  --rate-limit R       requests per second per connection (default 50)\n"
           "  --threads N          network threads (default 2)\n"
           "  --quiet              no per-connection log lines\n";
}

std::optional<ServerOptions> parseServerOptions(int argc, char** argv, std::string& error) {
    ServerOptions o;
    o.configPath = QUILLON_DEFAULT_SERVER_CONFIG;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        double d = 0;
        if (arg == "--help" || arg == "-h") {
            error = serverUsage();
            return std::nullopt;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--port") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, n) || n < 0 || n > 65535) {
                error = "--port must be 0 to 65535";
                return std::nullopt;
            }
            o.port = static_cast<std::uint16_t>(n);
        } else if (arg == "--bind") {
            if (!value(o.bind)) return std::nullopt;
        } else if (arg == "--config") {
            if (!value(o.configPath)) return std::nullopt;
        } else if (arg == "--idle-timeout" || arg == "--login-timeout" || arg == "--rate-limit") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, d) || !(d > 0) || d > 1e7) {
                error = arg + " must be a positive number";
                return std::nullopt;
            }
            (arg == "--idle-timeout"    ? o.idleTimeoutSeconds
             : arg == "--login-timeout" ? o.loginTimeoutSeconds
                                        : o.rateLimit) = d;
        } else if (arg == "--max-connections" || arg == "--threads") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, n) || n < 1 || n > (arg == "--threads" ? 64 : 1000000)) {
                error = arg + " is out of range";
                return std::nullopt;
            }
            (arg == "--threads" ? o.threads : o.maxConnections) = static_cast<int>(n);
        } else {
            error = "unknown option " + arg + "\n" + serverUsage();
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace gameserver
