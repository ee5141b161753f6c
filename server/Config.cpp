/*
 * Turns a JSON text and a command line into checked plain structs, and finds and reads the file
 * that holds the JSON. loadServerConfig reads the bytes and hands them to parseServerConfig, which
 * walks zones, then rooms through readRoom, and builds the result as it goes.
 * defaultConfigLocations lists candidate paths in order of preference, findConfig picks from such
 * a list, and serverUsage shows the outcome of that same search. The parsers stop at the first
 * fault: they put a message in the caller's `error` and return nothing, so a half-filled struct
 * never gets out. Callers add context to a message on its way up (room, then zone, then path).
 */
#include "server/Config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "server/Match.h"
#include "server/Zone.h"

// Given by the build: the project's version and the two places of zones.json
// besides the executable's folder.
#ifndef QUILLON_VERSION
#error "QUILLON_VERSION must name the project's version"
#endif
#ifndef QUILLON_SERVER_CONFIG_FROM_BIN
#error "QUILLON_SERVER_CONFIG_FROM_BIN must name zones.json of the data folder from the bin folder"
#endif
#ifndef QUILLON_INSTALLED_SERVER_CONFIG
#error "QUILLON_INSTALLED_SERVER_CONFIG must name zones.json in the data folder"
#endif
#ifndef QUILLON_SOURCE_SERVER_CONFIG
#error "QUILLON_SOURCE_SERVER_CONFIG must name zones.json in the source tree"
#endif

namespace gameserver {
namespace {
using nlohmann::json;

// A name as a message shows it: at most kMaxNameBytes, control bytes as '?',
// so that neither a huge nor a hostile name makes the log line unreadable.
std::string shown(const std::string& name) {
    // Cutting before the loop bounds the work as well as the result, however long the name is; the
    // closing "..." tells the reader that bytes were left out.
    std::string out;
    for (char c : name.substr(0, kMaxNameBytes)) {
        // The cast matters where char is signed: a byte of a UTF-8 letter such as 0xC3 would be
        // negative there, count as below 0x20 and turn into '?'. As unsigned it is 195 and passes
        // unchanged.
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7F ? '?' : c;
    }
    return "\"" + out + (name.size() > kMaxNameBytes ? "...\"" : "\"");
}

// Zone and room names reach every client in a list and the logs: 1 to
// kMaxNameBytes bytes, no control character (a NUL would cut the name short
// for some readers, a line break would forge a log line).
std::string nameFault(const std::string& name) {
    // An empty result means the name is good. A fault starts with the word "name" in quotes, so
    // that callers can put "a room's " or "a zone's " before it. The length is counted in bytes,
    // not letters.
    if (name.empty() || name.size() > kMaxNameBytes)
        return "\"name\" has " + std::to_string(name.size()) + " bytes, names have 1 to " +
               std::to_string(kMaxNameBytes);
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return "\"name\" " + shown(name) + " holds a control character (" +
                   (u == 0 ? std::string("NUL") : "byte " + std::to_string(u)) + ")";
    }
    return {};
}

// A field the server does not know is a typo more often than not ("maxUser"):
// read silently, it would leave the server running on a default nobody chose.
std::string unknownField(const json& object, std::initializer_list<const char*> known) {
    // The json type keeps its keys sorted, so with several unknown fields the one reported is the
    // first in key order, not the first in the text. Callers make sure beforehand that the value
    // is an object.
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* k : known) found = found || key == k;
        if (found) continue;
        std::string list;
        std::size_t i = 0;
        // i++ compares the old index with 0 and leaves i as the count of names so far, so the last
        // name gets " or ". For name, isGame, maxUsers: i becomes 1 with no separator, 2 with ",
        // ", 3 with " or ", which gives "name, isGame or maxUsers". A single name stands alone.
        for (const char* k : known)
            list += std::string(i++ == 0 ? "" : i == known.size() ? " or " : ", ") + k;
        return "unknown field " + shown(key) + " (expected " + list + ")";
    }
    return {};
}

// The first key given twice in one object, found by a pass of its own over
// the text: the parser keeps one of the two values and says nothing, and its
// callback form is far slower on long room lists.
class DuplicateKeys : public nlohmann::json_sax<json> {
public:
    // Values do not matter here, only keys. Returning true tells the parser to go on; false from
    // one of these handlers would end the pass early and leave later keys unchecked.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // One set of keys per open object, kept as a stack: a zone's "name" and the "name" of a room
    // inside it land in different sets and do not clash.
    bool start_object(std::size_t) override {
        open_.emplace_back();
        return true;
    }
    // insert() reports false in `second` when the innermost object already holds the key. Only the
    // first such key is kept, and the pass runs on to the end of the text.
    bool key(string_t& key) override {
        if (!open_.empty() && !open_.back().insert(key).second && first_.empty()) first_ = key;
        return true;
    }
    // Dropping the set brings back the keys of the enclosing object, so a field that follows a
    // nested object is still compared with those before it. Two rooms in one array each start with
    // an empty set.
    bool end_object() override {
        if (!open_.empty()) open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // False stops the pass. parseServerConfig runs it only on text that the parser has already
    // accepted.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
    // Empty when no repeated key was noted.
    const std::string& first() const { return first_; }

private:
    // The sets of the objects now open, innermost last.
    std::vector<std::set<std::string>> open_;
    std::string first_;
};

// Fills `room` from one element of "rooms". The message names at most the room; the caller puts
// the zone before it. The json is const here, where operator[] on a missing key is undefined, so
// contains() has to come before each access.
bool readRoom(const json& j, RoomConfig& room, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "a room has no \"name\" string";
        return false;
    }
    room.name = j["name"].get<std::string>();
    // The name is checked before the other fields because their messages quote it; after this
    // point it is short and free of control bytes, so it can also stand in a message as it is.
    if (std::string fault = nameFault(room.name); !fault.empty()) {
        error = "a room's " + fault;
        return false;
    }
    if (std::string fault = unknownField(j, {"name", "isGame", "maxUsers"}); !fault.empty()) {
        error = "room " + shown(room.name) + ": " + fault;
        return false;
    }
    // A room must state its size: the default of 2 in RoomConfig does not stand in for a missing
    // "maxUsers". "isGame" may be left out and then stays true.
    if (!j.contains("maxUsers")) {
        error = "room " + shown(room.name) + ": \"maxUsers\" is missing";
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
        // The range is tested on 64 bits before the value is narrowed to 32. A number too big for
        // int64, such as 18446744073709551615, is still an integer to the parser but converts to
        // -1 and fails the lower bound. 2.0 is refused as well, being a float.
        if (!j["maxUsers"].is_number_integer() || j["maxUsers"].get<std::int64_t>() < 1 ||
            j["maxUsers"].get<std::int64_t>() > kMaxRoomUsers) {
            error = "room \"" + room.name + "\": \"maxUsers\" must be an integer from 1 to " +
                    std::to_string(kMaxRoomUsers);
            return false;
        }
        room.maxUsers = j["maxUsers"].get<std::int32_t>();
    }
    return true;
}

// The whole string must be the number: reading "30" reaches the end and sets eof, while "30s"
// stops at the "s" and is refused. An empty string fails to read at all.
bool parseNumber(const std::string& s, double& out) {
    std::istringstream in(s);
    in >> out;
    return in && in.eof();
}
// Stricter than parseNumber: from_chars takes no leading blank and no plus sign. "80x" leaves p
// before the end, and a value that does not fit long long comes back as an error code instead of
// being clipped.
bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::optional<ServerConfig> parseServerConfig(const std::string& text, std::string& error) {
    // The last argument turns exceptions off; broken text then yields a discarded value, which the
    // next test catches.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    DuplicateKeys keys;
    // The final false turns off the check for text after the document's end, which the parse above
    // has already made.
    json::sax_parse(text, &keys, json::input_format_t::json, false);
    if (!keys.first().empty()) {
        error = "the field " + shown(keys.first()) + " appears twice in one object";
        return std::nullopt;
    }
    if (std::string fault = unknownField(j, {"zones"}); !fault.empty()) {
        error = fault;
        return std::nullopt;
    }
    if (!j.contains("zones") || !j["zones"].is_array() || j["zones"].empty()) {
        error = "\"zones\" must be a non-empty array";
        return std::nullopt;
    }
    ServerConfig config;
    // Zone names must be unique in the whole file, while room names are compared only within their
    // zone, as roomNames starts afresh for each one.
    std::set<std::string> zoneNames;
    for (const auto& z : j["zones"]) {
        ZoneConfig zone;
        if (!z.is_object() || !z.contains("name") || !z["name"].is_string() ||
            z["name"].get<std::string>().empty()) {
            error = "a zone has no \"name\" string";
            return std::nullopt;
        }
        zone.name = z["name"].get<std::string>();
        // The empty name was refused just above, so what is left to find here is a name that is
        // too long or holds a control byte.
        if (std::string fault = nameFault(zone.name); !fault.empty()) {
            error = "a zone's " + fault;
            return std::nullopt;
        }
        if (std::string fault =
                unknownField(z, {"name", "rooms", "userRoomMaxUsers", "lobby", "referee"});
            !fault.empty()) {
            error = "zone " + shown(zone.name) + ": " + fault;
            return std::nullopt;
        }
        if (!zoneNames.insert(zone.name).second) {
            error = "zone \"" + zone.name + "\" appears twice";
            return std::nullopt;
        }
        // Left out, the limit stays 0, so users may create no rooms. As with "maxUsers", the range
        // is tested on 64 bits before narrowing.
        if (z.contains("userRoomMaxUsers")) {
            if (!z["userRoomMaxUsers"].is_number_integer() ||
                z["userRoomMaxUsers"].get<std::int64_t>() < 0 ||
                z["userRoomMaxUsers"].get<std::int64_t>() > kMaxUserRoomUsers) {
                error = "zone \"" + zone.name + "\": \"userRoomMaxUsers\" must be 0 to " +
                        std::to_string(kMaxUserRoomUsers);
                return std::nullopt;
            }
            zone.userRoomMaxUsers = z["userRoomMaxUsers"].get<std::int32_t>();
        }
        // The accepted spellings are those moveCodesNamed() knows; the message below lists them by
        // hand and has to be kept in step with it. Without the field `referee` stays empty and the
        // zone's moves are relayed unchecked.
        if (z.contains("referee")) {
            if (!z["referee"].is_string() ||
                !moveCodesNamed(z["referee"].get_ref<const std::string&>())) {
                error = "zone " + shown(zone.name) +
                        ": \"referee\" must be \"presetRooms\" or \"hostRooms\"";
                return std::nullopt;
            }
            zone.referee = z["referee"].get<std::string>();
        }
        // "rooms" must be there even if users make all the rooms; such a zone writes an empty
        // array, which passes when "userRoomMaxUsers" is above 0.
        if (!z.contains("rooms")) {
            error = "zone " + shown(zone.name) + ": \"rooms\" is missing";
            return std::nullopt;
        }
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
        // Nobody could play in a zone with no room where users may not make one.
        if (zone.rooms.empty() && zone.userRoomMaxUsers == 0) {
            error = "zone " + shown(zone.name) +
                    ": \"rooms\" is empty and users may not create rooms "
                    "(\"userRoomMaxUsers\" is 0)";
            return std::nullopt;
        }
        // A zone's lobby is named, or else its first room that is not a game
        // room; "" says that the zone has none.
        if (z.contains("lobby")) {
            if (!z["lobby"].is_string()) {
                error = "zone \"" + zone.name + "\": \"lobby\" is not a string";
                return std::nullopt;
            }
            zone.lobby = z["lobby"].get<std::string>();
            // No room has a name this long, so the lookup below would fail anyway; testing the
            // length first gives a message that says why.
            if (zone.lobby.size() > kMaxNameBytes) {
                error = "zone " + shown(zone.name) + ": \"lobby\" has " +
                        std::to_string(zone.lobby.size()) + " bytes, names have at most " +
                        std::to_string(kMaxNameBytes);
                return std::nullopt;
            }
            const bool known =
                std::any_of(zone.rooms.begin(), zone.rooms.end(),
                            [&](const RoomConfig& r) { return r.name == zone.lobby; });
            // `known` is false for an empty lobby too, because no room has an empty name, so the
            // empty case has to be let through by itself.
            if (!zone.lobby.empty() && !known) {
                error = "zone \"" + zone.name + "\": the lobby " + shown(zone.lobby) +
                        " is not one of its rooms";
                return std::nullopt;
            }
        } else {
            // With game rooms only, the loop finds nothing and the lobby stays empty.
            for (const auto& r : zone.rooms)
                if (!r.isGame) {
                    zone.lobby = r.name;
                    break;
                }
        }
        // Comes last because it judges the finished zone, with its rooms and lobby in place; the
        // zone is moved into the result right after and must not be used again in this round.
        if (std::string fault = loginReplyFault(zone); !fault.empty()) {
            error = "zone \"" + zone.name + "\": " + fault;
            return std::nullopt;
        }
        config.zones.push_back(std::move(zone));
    }
    return config;
}

std::optional<ServerConfig> loadServerConfig(const std::string& path, std::string& error) {
    // Opened without blocking: a FIFO with no writer would hold the start for
    // ever, and a device or a folder is no config either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing file and one without read permission both end here; strerror tells them apart in
    // the message.
    if (fd < 0) {
        error = "cannot read " + path + " (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // Closes the descriptor on every way out of the function, the early returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file tested is the very one read below
    // even if the path is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    // One byte past the limit tells a long file (or one that grows while it
    // is read) from one of exactly the limit, without reading the rest.
    std::string text(kMaxConfigFileBytes + 1, '\0');
    std::size_t got = 0;
    // read() may return fewer bytes than asked for, so the loop goes on until the end of the file
    // (0) or a full buffer. A call interrupted by a signal is repeated and does not count as a
    // failure.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + " (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxConfigFileBytes) {
        error = path + ": larger than " + std::to_string(kMaxConfigFileBytes) +
                " bytes, the most a config file may have";
        return std::nullopt;
    }
    // Cuts off the unused NUL bytes of the buffer, so that the parser gets just what the file
    // held.
    text.resize(got);
    auto config = parseServerConfig(text, error);
    if (!config) error = path + ": " + error;
    return config;
}

std::vector<ConfigLocation> defaultConfigLocations() {
    std::vector<ConfigLocation> out;
    std::error_code ec;
    // The link gives the running program's real path whatever the working folder is. If it cannot
    // be read, `ec` is set and the two places derived from it are left out; the two fixed by the
    // build remain.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back({(exe.parent_path() / "zones.json").string(), "beside the executable"});
    // The installed tree as it lies now, then where it was configured to go.
    const std::string configured = QUILLON_INSTALLED_SERVER_CONFIG;
    if (!ec) {
        // Works on the path's text alone: from /opt/q/bin, a relative "../share/zones.json" would
        // become /opt/q/share/zones.json. If that equals the configured path, the tree has not
        // been moved and the place is listed just once.
        const auto moved = (exe.parent_path() / QUILLON_SERVER_CONFIG_FROM_BIN).lexically_normal();
        if (moved != configured) out.push_back({moved.string(), "in the installed data folder"});
    }
    out.push_back({configured, "in the installed data folder"});
    out.push_back({QUILLON_SOURCE_SERVER_CONFIG, "in the source tree"});
    return out;
}

// The order of the list decides, as the first match is returned. With `ec` a missing path or a
// closed folder counts as "not here" instead of throwing. The answer holds only for this moment;
// loadServerConfig makes its own checks on opening.
std::optional<ConfigLocation> findConfig(const std::vector<ConfigLocation>& locations) {
    for (const auto& l : locations) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(l.path, ec) && access(l.path.c_str(), R_OK) == 0)
            return l;
    }
    return std::nullopt;
}

std::string serverVersion() {
    // The two literals are joined at compile time, so the macro has to expand to a quoted string.
    return "quillon-server " QUILLON_VERSION;
}

std::string serverUsage(const std::vector<ConfigLocation>& locations) {
    // The search runs when the text is built, so the help shows the file present at that time, or
    // each path tried if there is none.
    std::string config = "                       default: ";
    if (auto found = findConfig(locations)) {
        config += found->path + " (" + found->where + ")\n";
    } else {
        config += "none found, looked for\n";
        for (const auto& l : locations) config += "                         " + l.path + "\n";
    }
    // to_string on a double would print six decimals, "30.000000" for 30; the cast to an integer
    // gives "30". The defaults below are cast for the same reason, and a fraction in one of them
    // would not be shown.
    const auto seconds = std::to_string(static_cast<long long>(kMaxOptionValue));
    return "usage: quillon-server [options]\n"
           "  --port N             TCP port (default 9933; 0 picks a free port)\n"
           "  --bind HOST          address or host name to listen on (default 127.0.0.1)\n"
           "  --config FILE        zones and rooms, at most " +
           std::to_string(kMaxConfigFileBytes) +
           " bytes; without it the first\n"
           "                       zones.json found beside the executable, in the installed\n"
           "                       data folder or in the source tree\n" +
           config +
           "  --data-dir DIR       keep the matches in progress, the finished games and the\n"
           "                       session tokens in DIR/quillon-server.db (default: none,\n"
           "                       nothing outlives the process)\n"
           "  --sync normal|full   how far a step is written before it is relayed: to the\n"
           "                       system (outlives a kill of the server; default) or to\n"
           "                       the disk (outlives a power cut too)\n"
           "  --idle-timeout S     close connections silent for S seconds (default " +
           std::to_string(static_cast<int>(kDefaultIdleTimeoutSeconds)) +
           ")\n"
           "  --login-timeout S    close sockets not logged in after S seconds (default " +
           std::to_string(static_cast<int>(kDefaultLoginTimeoutSeconds)) +
           ")\n"
           "  --max-connections N  refuse sockets past N connections (default " +
           std::to_string(kDefaultMaxConnections) + ", at most " +
           std::to_string(kMaxConnectionsLimit) +
           ")\n"
           "  --rate-limit R       requests per second per connection (default " +
           std::to_string(static_cast<int>(kDefaultRateLimit)) +
           ")\n"
           "  --threads N          network threads (default " +
           std::to_string(kDefaultThreads) + ", at most " + std::to_string(kMaxThreads) +
           ")\n"
           "  --referee on|off     check the moves of the game rooms of zones that name\n"
           "                       their move codes (default on)\n"
           "  --seat-silence S     a seat of a game silent for S seconds is away (default " +
           std::to_string(static_cast<int>(kDefaultSeatSilenceSeconds)) +
           ")\n"
           "  --grace S            a seat away for S seconds loses the game (default " +
           std::to_string(static_cast<int>(kDefaultGraceSeconds)) +
           ")\n"
           "  --turn-time S        the player to move loses after S seconds (default: no limit)\n"
           "  --quiet              no per-connection log lines\n"
           "  --version            print the version and exit\n"
           "  --help, -h           print this text and exit\n"
           "Times and the rate are numbers above 0 and at most " +
           seconds + ".\n";
}

std::optional<ServerOptions> parseServerOptions(int argc, char** argv, std::string& error) {
    ServerOptions o;
    // Starts at 1 because argv[0] is the program's name. An option given twice is no error: the
    // later value replaces the earlier one.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i onto it, so that the loop's own ++i steps past it.
        // Whatever stands there is the value, even if it looks like an option: "--config --quiet"
        // names a file "--quiet".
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
            // Parsing goes on after --help and --version, so a bad option later on the line still
            // fails the whole call; if both are given, the last one counts.
            o.command = ServerOptions::Command::Help;
        } else if (arg == "--version") {
            o.command = ServerOptions::Command::Version;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--port") {
            if (!value(v)) return std::nullopt;
            // The range test keeps the cast below exact: 65536 would otherwise wrap to 0 and mean
            // "any free port".
            if (!parseInt(v, n) || n < 0 || n > 65535) {
                error = "--port must be 0 to 65535 (got " + v + ")";
                return std::nullopt;
            }
            o.port = static_cast<std::uint16_t>(n);
        } else if (arg == "--bind") {
            if (!value(o.bind)) return std::nullopt;
            if (o.bind.empty()) {
                error = "--bind needs an address or a host name";
                return std::nullopt;
            }
        } else if (arg == "--config") {
            if (!value(o.configPath)) return std::nullopt;
            // Empty means "look for one": that must not be reached by accident.
            if (o.configPath.empty()) {
                error = "--config needs a file name";
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
            if (o.dataDir.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
        } else if (arg == "--sync") {
            if (!value(v)) return std::nullopt;
            // Anything but the two words is refused, so the comparison that sets the flag cannot
            // read a misspelt "full" as normal.
            if (v != "normal" && v != "full") {
                error = "--sync must be normal or full (got " + v + ")";
                return std::nullopt;
            }
            o.syncFull = v == "full";
        } else if (arg == "--referee") {
            if (!value(v)) return std::nullopt;
            if (v != "on" && v != "off") {
                error = "--referee must be on or off (got " + v + ")";
                return std::nullopt;
            }
            o.referee = v == "on";
        } else if (arg == "--idle-timeout" || arg == "--login-timeout" || arg == "--rate-limit" ||
                   arg == "--seat-silence" || arg == "--grace" || arg == "--turn-time") {
            // These six options share one parser and one range; the chain of conditions at the end
            // picks the member to assign, with the rate limit as the last case. A new option must
            // be added both to the test above and to that chain, or its value would land in
            // rateLimit.
            if (!value(v)) return std::nullopt;
            // !(d > 0) is also true for a NaN, which d <= 0 would let through. Zero is refused for
            // each of them, so "--turn-time 0" is an error, and no limit is had by leaving the
            // option out.
            if (!parseNumber(v, d) || !(d > 0) || d > kMaxOptionValue) {
                error = arg + " must be a number of " +
                        (arg == "--rate-limit" ? "requests per second" : "seconds") +
                        " above 0 and at most " +
                        std::to_string(static_cast<long long>(kMaxOptionValue)) + " (got " + v +
                        ")";
                return std::nullopt;
            }
            (arg == "--idle-timeout"    ? o.idleTimeoutSeconds
             : arg == "--login-timeout" ? o.loginTimeoutSeconds
             : arg == "--seat-silence"  ? o.seatSilenceSeconds
             : arg == "--grace"         ? o.graceSeconds
             : arg == "--turn-time"     ? o.turnTimeSeconds
                                        : o.rateLimit) = d;
        } else if (arg == "--max-connections" || arg == "--threads") {
            if (!value(v)) return std::nullopt;
            // The upper bound is an int, so a number that passes the test below fits the cast to
            // int.
            const int most = arg == "--threads" ? kMaxThreads : kMaxConnectionsLimit;
            if (!parseInt(v, n) || n < 1 || n > most) {
                error = arg + " must be a whole number from 1 to " + std::to_string(most) +
                        " (got " + v + ")";
                return std::nullopt;
            }
            (arg == "--threads" ? o.threads : o.maxConnections) = static_cast<int>(n);
        } else {
            // Arguments are compared whole, so "--port=80" ends here, as does a stray word: a
            // value has to be an argument of its own.
            error = "unknown option " + arg + " (--help lists them)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace gameserver
