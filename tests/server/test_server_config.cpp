// The zone config file and the command line of quillon-server.
#include <gtest/gtest.h>

#include "server/Config.h"
#include "server/Zone.h"

namespace {
using namespace gameserver;

TEST(ServerConfig, ShippedConfigHasTheGameZones) {
    std::string error;
    auto config = loadServerConfig(QUILLON_DEFAULT_SERVER_CONFIG, error);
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
    for (auto bad : std::vector<std::vector<std::string>>{{"--port", "70000"},
                                                          {"--port"},
                                                          {"--idle-timeout", "-1"},
                                                          {"--idle-timeout", "soon"},
                                                          {"--max-connections", "0"},
                                                          {"--frobnicate"}}) {
        EXPECT_FALSE(parse(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerNames, NamesAreCleanedAndCutOnCharacterBoundaries) {
    EXPECT_EQ(sanitizeName("  Ana  "), "Ana");
    EXPECT_EQ(sanitizeName("A\x01\x7f\nna"), "Ana");
    EXPECT_EQ(sanitizeName(" \t "), "");
    std::string accents;
    for (int i = 0; i < 20; ++i) accents += "é";  // 40 bytes
    const std::string cut = sanitizeName(accents);
    EXPECT_EQ(cut.size(), 32u);
    EXPECT_EQ(cut, accents.substr(0, 32));
    EXPECT_EQ(truncateUtf8("aé", 2), "a");
}

}  // namespace
