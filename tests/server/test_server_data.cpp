// quillon-server with --data-dir: the folder it holds, the file it sets aside.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ServerProcess.h"
#include "server/store/ServerStore.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace msg = gameserver::msg;

namespace {

// A player on a raw connection that speaks the referee's protocol.
struct Player {
    Player(int port, const std::string& name) : c(port) {
        ok = c.send(msg::Hello{gameserver::kRefereeProtocolVersion}) &&
             c.nextOf<msg::Welcome>().has_value() && c.send(msg::Login{name, "", "quillonMMOV4"});
        auto login = ok ? c.nextOf<msg::LoginOk>() : std::nullopt;
        ok = login.has_value();
        if (login) id = login->user.id;
    }
    bool join(const std::string& room) {
        return c.send(msg::JoinRoom{room}) && c.nextOf<msg::RoomJoined>().has_value();
    }
    bool play(std::int32_t turn, std::int32_t fc, std::int32_t fr, std::int32_t tc,
              std::int32_t tr) {
        return c.send(msg::SetUserVariables{
            {{"turn", turn}, {"fromcol", fc}, {"fromrow", fr}, {"colAt", tc}, {"rowAt", tr}}});
    }
    RawConnection c;
    bool ok = false;
    std::int32_t id = 0;
};

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "quillon-data-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

TEST(ServerData, TheFolderIsHeldByOneServerAndKeptAcrossARestart) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    {
        ServerProcess first({"--data-dir", data});
        ASSERT_TRUE(first.running()) << first.output();
        EXPECT_TRUE(first.waitForLine("data: " + data + "/quillon-server.db (0 matches", 5s))
            << first.output();
        ServerProcess second({"--data-dir", data});
        EXPECT_EQ(second.waitForExit(), 2) << second.output();
        EXPECT_NE(second.output().find("in use by another quillon-server"), std::string::npos)
            << second.output();
        EXPECT_EQ(first.stop(SIGKILL), 128 + SIGKILL);
    }
    // A killed server leaves nothing that stops the next.
    ServerProcess again({"--data-dir", data});
    EXPECT_TRUE(again.running()) << again.output();
}

TEST(ServerData, ADamagedDatabaseIsSetAsideAndTheServerServes) {
    Folder dir;
    const fs::path file = dir.path / "quillon-server.db";
    std::ofstream(file, std::ios::binary) << "not a database\n";
    ServerProcess server({"--data-dir", dir.path.string()});
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_NE(server.output().find("is damaged"), std::string::npos) << server.output();
    bool asideKept = false;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        const auto name = e.path().filename().string();
        if (name.rfind("quillon-server.db.damaged-", 0) == 0) {
            std::ifstream in(e.path(), std::ios::binary);
            asideKept = std::string(std::istreambuf_iterator<char>(in), {}) == "not a database\n";
        }
    }
    EXPECT_TRUE(asideKept);
    RawConnection c(server.port());
    EXPECT_TRUE(c.connected());
}

TEST(ServerData, AMatchAndItsAcceptedStepsOutliveAKilledServer) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    {
        ServerProcess server({"--data-dir", data, "--quiet"});
        ASSERT_TRUE(server.running()) << server.output();
        Player white(server.port(), "Ana"), black(server.port(), "Bo");
        ASSERT_TRUE(white.ok && black.ok);
        ASSERT_TRUE(white.join("Room 3"));
        ASSERT_TRUE(black.join("Room 3"));
        ASSERT_TRUE(white.c.nextOf<msg::MatchStart>());
        ASSERT_TRUE(black.c.nextOf<msg::MatchStart>());
        // e2 to e3, capturing e4 by approach, then the end of white's turn;
        // black's try out of turn is refused and must not be kept.
        ASSERT_TRUE(black.play(0, 4, 1, 4, 2));
        ASSERT_TRUE(black.c.nextOf<msg::StepRefused>());
        for (const auto& step : {std::array{0, 4, 3, 4, 2}, std::array{1, 0, 0, 0, 0}}) {
            ASSERT_TRUE(white.play(step[0], step[1], step[2], step[3], step[4]));
            // The peer hears of the step once it is kept: the kill comes after.
            auto relayed = black.c.nextOf<msg::UserVariablesUpdate>();
            ASSERT_TRUE(relayed) << server.output();
            EXPECT_EQ(relayed->user, white.id);
        }
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    }
    {
        auto opened = gameserver::ServerStore::open(data);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        const auto matches = opened.store->loadInProgress();
        ASSERT_EQ(matches.size(), 1u);
        EXPECT_EQ(matches[0].start.zone, "quillonMMOV4");
        EXPECT_EQ(matches[0].start.room, "Room 3");
        EXPECT_EQ(matches[0].start.white, "Ana");
        EXPECT_EQ(matches[0].start.black, "Bo");
        ASSERT_EQ(matches[0].steps.size(), 2u);
        const gameserver::StepValues expected[] = {{0, 4, 3, 4, 2}, {1, 0, 0, 0, 0}};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(matches[0].steps[i].ply, static_cast<std::int64_t>(i));
            EXPECT_EQ(matches[0].steps[i].by, gameserver::Colour::White);
            EXPECT_EQ(matches[0].steps[i].move, expected[i]);
        }
    }
    ServerProcess again({"--data-dir", data});
    ASSERT_TRUE(again.running()) << again.output();
    EXPECT_TRUE(again.waitForLine("(1 matches in progress)", 5s)) << again.output();
}

TEST(ServerData, AnEmptyFolderNameIsRefused) {
    ServerProcess server(std::vector<std::string>{"--data-dir", ""});
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_NE(server.output().find("--data-dir needs a folder"), std::string::npos)
        << server.output();
}

}  // namespace
