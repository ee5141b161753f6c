// The zone config file and the command line of quillon-server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "server/Config.h"
#include "server/Zone.h"

namespace {
using namespace gameserver;

TEST(ServerConfig, ShippedConfigHasTheGameZones) {
    std::string error;
    auto config = loadServerConfig(QUILLON_SERVER_CONFIG, error);
    ASSERT_TRUE(config) << error;
    ASSERT_EQ(config->zones.size(), 2u);
    const auto& game = config->zones[0];
    EXPECT_EQ(game.name, "quillonMMOV4");
    EXPECT_EQ(game.userRoomMaxUsers, 0);
    ASSERT_EQ(game.rooms.size(), 13u);
    EXPECT_EQ(game.rooms[0].name, "Lobby");
    EXPECT_FALSE(game.rooms[0].isGame);
    for (std::size_t i = 1; i < game.rooms.size(); ++i) {
        EXPECT_TRUE(game.rooms[i].isGame);
        EXPECT_EQ(game.rooms[i].maxUsers, 2);
    }
    const auto& host = config->zones[1];
    EXPECT_EQ(host.userRoomMaxUsers, 2);
    ASSERT_EQ(host.rooms.size(), 1u);
    EXPECT_EQ(host.rooms[0].name, "The Lobby");
}

TEST(ServerConfig, DamagedConfigsAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"zones":[]})", "non-empty"},
        {R"({"zones":[{"rooms":[]}]})", "no \"name\""},
        {R"({"zones":[{"name":"z"},{"name":"z"}]})", "appears twice"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r"},{"name":"r"}]}]})", "appears twice"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":0}]}]})", "maxUsers"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","isGame":1}]}]})", "isGame"},
        {R"({"zones":[{"name":"z","userRoomMaxUsers":-1}]})", "userRoomMaxUsers"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseServerConfig(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ServerOptions, CommandLineIsCheckedValueByValue) {
    auto parse = [](std::vector<std::string> args, std::string& error) {
        std::vector<char*> argv;
        static std::string prog = "quillon-server";
        argv.push_back(prog.data());
        for (auto& a : args) argv.push_back(a.data());
        return parseServerOptions(static_cast<int>(argv.size()), argv.data(), error);
    };
    std::string error;
    auto defaults = parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->port, 9933);
    EXPECT_EQ(defaults->bind, "127.0.0.1");
    auto set = parse({"--port", "0", "--idle-timeout", "0.25", "--max-connections", "7",
                      "--rate-limit", "3", "--threads", "1"},
                     error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->port, 0);
    EXPECT_DOUBLE_EQ(set->idleTimeoutSeconds, 0.25);
    EXPECT_EQ(set->maxConnections, 7);
    EXPECT_DOUBLE_EQ(set->rateLimit, 3);
    EXPECT_EQ(set->command, ServerOptions::Command::Serve);
    EXPECT_EQ(parse({"--version"}, error)->command, ServerOptions::Command::Version);
    EXPECT_EQ(parse({"--port", "1", "--help"}, error)->command, ServerOptions::Command::Help);

    // Each refusal says what would have been accepted.
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Bad> bad = {
        {{"--port", "70000"}, "0 to 65535"},
        {{"--port"}, "needs a value"},
        {{"--idle-timeout", "-1"}, "above 0 and at most 10000000"},
        {{"--idle-timeout", "soon"}, "above 0 and at most 10000000"},
        {{"--idle-timeout", "1e9"}, "above 0 and at most 10000000"},
        {{"--login-timeout", "0"}, "seconds above 0"},
        {{"--rate-limit", "1e8"}, "requests per second above 0 and at most 10000000"},
        {{"--max-connections", "0"}, "1 to 1000000"},
        {{"--max-connections", "1000001"}, "1 to 1000000"},
        {{"--threads", "0"}, "1 to 64"},
        {{"--threads", "65"}, "1 to 64"},
        {{"--bind", ""}, "address or a host name"},
        // An unset variable in a start script must not quietly mean the default file.
        {{"--config", ""}, "--config needs a file"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.args[0] + (b.args.size() > 1 ? " " + b.args[1] : ""));
        EXPECT_FALSE(parse(b.args, error));
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

// A file in the temporary folder, removed afterwards.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        char pattern[] = "/tmp/quillon-config-XXXXXX";
        const int fd = mkstemp(pattern);
        path_ = pattern;
        if (fd >= 0) {
            std::size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = write(fd, text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ServerConfig, FilesAreReadUpToTheSizeLimitOnly) {
    const std::string zone = R"({"zones":[{"name":"z"}]})";
    const TempFile atLimit(zone + std::string(kMaxConfigFileBytes - zone.size(), ' '));
    const TempFile overLimit(zone + std::string(kMaxConfigFileBytes - zone.size() + 1, ' '));
    std::string error;
    EXPECT_TRUE(loadServerConfig(atLimit.path(), error)) << error;
    for (const std::string& path : {overLimit.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(loadServerConfig(path, error));
        EXPECT_NE(error.find("larger than 1048576 bytes"), std::string::npos) << error;
    }
}

std::string zoneOf(std::size_t rooms, int userRoomMaxUsers = 0) {
    std::string text = R"({"zones":[{"name":"z","userRoomMaxUsers":)" +
                       std::to_string(userRoomMaxUsers) + R"(,"rooms":[)";
    for (std::size_t i = 0; i < rooms; ++i)
        text += (i ? "," : "") + std::string(R"({"name":"room )") + std::to_string(i) + "\"}";
    return text + "]}]}";
}

// How many rooms of zoneOf() the refusal of `rooms` says would fit.
std::size_t fittingRooms(std::size_t rooms) {
    std::string error;
    EXPECT_FALSE(parseServerConfig(zoneOf(rooms), error));
    const auto end = error.find(" rooms of these fit");
    if (end == std::string::npos) return 0;
    return std::stoul(error.substr(error.rfind(' ', end - 1) + 1));
}

TEST(ServerConfig, AZoneWhoseRoomListCannotReachALoginIsRefused) {
    std::string error;
    EXPECT_FALSE(parseServerConfig(zoneOf(700000), error));
    EXPECT_NE(error.find("zone \"z\": 700000 rooms"), std::string::npos) << error;
    // The message gives the limit.
    EXPECT_NE(error.find(std::to_string(kMaxLoginReplyBytes) + " bytes"), std::string::npos)
        << error;

    // The room count it names is the boundary.
    const std::size_t most = fittingRooms(700000);
    ASSERT_GT(most, 1000u);
    EXPECT_TRUE(parseServerConfig(zoneOf(most), error)) << error;
    EXPECT_FALSE(parseServerConfig(zoneOf(most + 1), error));
}

// Records what the zone delivers to one user.
class RecordingPeer : public Peer {
public:
    void deliver(const SharedFrame& frame) override { frames.push_back(*frame); }
    std::int32_t peerId() const override { return 1; }
    // The messages delivered so far.
    std::vector<ServerMessage> messages() const {
        std::vector<ServerMessage> out;
        for (const auto& f : frames) {
            auto d = decodeServerMessage(std::string_view(f).substr(4));
            if (d.ok()) out.push_back(d.value());
        }
        return out;
    }
    std::vector<std::string> frames;
};

TEST(ServerZone, CreatedRoomsStopWhereTheLoginReplyWouldNotFit) {
    const std::size_t most = fittingRooms(700000);
    struct Case {
        std::size_t presetRooms;
        bool created;
    };
    // Created rooms count towards the room list as preset ones do.
    for (const Case c : {Case{most - 10, true}, Case{most, false}}) {
        SCOPED_TRACE(c.presetRooms);
        std::string error;
        auto config = parseServerConfig(zoneOf(c.presetRooms, 2), error);
        ASSERT_TRUE(config) << error;
        Zone zone(config->zones[0]);
        RecordingPeer peer;
        auto login = zone.login(peer, 1, "Host");
        ASSERT_TRUE(login.user);
        peer.frames.clear();
        // Named, numbered and sized as the next preset room would be.
        const std::string name = "room " + std::to_string(c.presetRooms);
        zone.createRoom(*login.user, msg::CreateRoom{name, true, 2, 0});
        const auto replies = peer.messages();
        ASSERT_EQ(replies.size(), 1u);
        if (c.created) {
            EXPECT_TRUE(std::holds_alternative<msg::RoomAdded>(replies[0]));
        } else {
            const auto* refused = std::get_if<msg::RoomCreateError>(&replies[0]);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->message, "the zone has too many rooms");
        }
        zone.logout(*login.user);
    }
}

TEST(ServerConfig, TheDefaultConfigIsTheFirstThatExists) {
    const TempFile first("{}"), second("{}");
    const ConfigLocation missing{"/nonexistent/zones.json", "nowhere"};
    const ConfigLocation a{first.path(), "first"}, b{second.path(), "second"};
    EXPECT_EQ(findConfig({a, b})->where, "first");
    EXPECT_EQ(findConfig({missing, b, a})->where, "second");
    EXPECT_FALSE(findConfig({missing}));
    EXPECT_FALSE(findConfig({{"/tmp", "a folder"}}));

    // The server looks beside itself first, then in the data folder (from its
    // own folder, then at the configured prefix), then in the sources.
    const auto places = defaultConfigLocations();
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0].where, "beside the executable");
    EXPECT_EQ(places[1].where, "in the installed data folder");
    EXPECT_EQ(places[2].where, "in the installed data folder");
    EXPECT_EQ(places[3].path, QUILLON_SERVER_CONFIG);
}

}  // namespace
