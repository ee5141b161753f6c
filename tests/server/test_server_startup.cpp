// quillon-server as a program: what it does with its command line and its
// config file before it serves, and where it finds the config by itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ServerProcess.h"
#include "TestClient.h"
#include "gameserver/protocol/Limits.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace msg = gameserver::msg;

namespace {

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quillon-server-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string write(const std::string& name, const std::string& text) const {
        const fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    fs::path path_;
};

// More rooms than a login reply can carry, in a file within the size limit.
constexpr std::size_t kOverLogin = 30000;

// A zone of `rooms` two-user rooms named r0, r1, ...
std::string zoneWithRooms(const std::string& zone, std::size_t rooms) {
    std::string text = R"({"zones":[{"name":")" + zone + R"(","rooms":[)";
    for (std::size_t i = 0; i < rooms; ++i)
        text += (i ? "," : "") + std::string(R"({"name":"r)") + std::to_string(i) +
                R"(","maxUsers":2})";
    return text + "]}]}";
}

TEST(ServerStartup, ABadConfigStopsTheServerWithStatus2AndTheReason) {
    TempDir dir;
    const std::string valid = R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":2}]}]})";
    struct Case {
        const char* name;
        std::string path;
        std::string reason;  // part of the output
    };
    const std::string fifo = (dir.path() / "fifo.json").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto zone = [](const std::string& fields) {
        return R"({"zones":[{"name":"z",)" + fields + "}]}";
    };
    const std::string room = R"("rooms":[{"name":"r","maxUsers":2}])";
    const std::vector<Case> cases = {
        // Not regular files: a FIFO with no writer must not hold the start.
        {"endless device", "/dev/zero", "/dev/zero: not a regular file"},
        {"FIFO", fifo, fifo + ": not a regular file"},
        {"folder", dir.path().string(), dir.path().string() + ": not a regular file"},
        {"unknown field", dir.write("typo.json", zone(R"("rooms":[{"name":"r","maxUser":2}])")),
         "typo.json: zone \"z\": room \"r\": unknown field \"maxUser\""},
        {"key given twice",
         dir.write("twice.json", zone(R"("rooms":[{"name":"r","maxUsers":2,"maxUsers":9}])")),
         "twice.json: the field \"maxUsers\" appears twice in one object"},
        {"no maxUsers", dir.write("nomax.json", zone(R"("rooms":[{"name":"r"}])")),
         "nomax.json: zone \"z\": room \"r\": \"maxUsers\" is missing"},
        {"no room", dir.write("norooms.json", zone(R"("rooms":[])")),
         "norooms.json: zone \"z\": \"rooms\" is empty"},
        {"long zone name",
         dir.write("long-name.json",
                   R"({"zones":[{"name":")" + std::string(10000, 'n') + R"(",)" + room + "}]}"),
         "long-name.json: a zone's \"name\" has 10000 bytes, names have 1 to 32"},
        {"NUL in a zone name",
         dir.write("nul.json", R"({"zones":[{"name":"a\u0000b",)" + room + "}]}"),
         "nul.json: a zone's \"name\" \"a?b\" holds a control character (NUL)"},
        {"a byte over the size limit",
         dir.write("long.json", valid + std::string(gameserver::kMaxConfigFileBytes, ' ')),
         "larger than 1048576 bytes"},
        // Fits in the file, but its room list would not fit in a send queue.
        {"room list too long for a login", dir.write("rooms.json", zoneWithRooms("z", kOverLogin)),
         "2097152 bytes"},
        {"missing file", (dir.path() / "none.json").string(), "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(ServerLaunch{.args = {"--config", c.path}});
        EXPECT_FALSE(server.running());
        EXPECT_EQ(server.waitForExit(), 2);
        EXPECT_NE(server.output().find(c.reason), std::string::npos) << server.output();
    }
}

TEST(ServerStartup, TheLargestRoomListAcceptedReachesEveryLogin) {
    // The refusal names how many rooms of these would fit; that many must
    // really reach a client that logs in, and in full.
    TempDir dir;
    ServerProcess refused(ServerLaunch{
        .args = {"--config", dir.write("over.json", zoneWithRooms("big", kOverLogin))}});
    ASSERT_EQ(refused.waitForExit(), 2);
    const std::string error = refused.output();
    const auto fit = error.find(" rooms of these fit");
    ASSERT_NE(fit, std::string::npos) << error;
    const std::size_t most = std::stoul(error.substr(error.rfind(' ', fit - 1) + 1));
    ASSERT_GT(most, 1000u);

    ServerProcess server(
        ServerLaunch{.args = {"--config", dir.write("big.json", zoneWithRooms("big", most))}});
    ASSERT_TRUE(server.running()) << server.output();
    for (int i = 0; i < 3; ++i) {
        RawConnection c(server.port());
        c.send(msg::Hello{});
        ASSERT_TRUE(c.nextOf<msg::Welcome>());
        c.send(msg::Login{"U", "", "big"});
        std::size_t rooms = 0;
        for (;;) {
            auto m = c.next();
            ASSERT_TRUE(m) << "the login was cut after " << rooms << " rooms";
            if (auto* list = std::get_if<msg::RoomList>(&*m)) rooms += list->rooms.size();
            if (std::holds_alternative<msg::LoginOk>(*m)) break;
        }
        EXPECT_EQ(rooms, most);
    }
    EXPECT_FALSE(server.waitForLine("send queue is full", 0s));
}

TEST(ServerStartup, VersionAndHelpArePrintedWithStatus0) {
    ServerProcess version(ServerLaunch{.args = {"--version"}});
    EXPECT_EQ(version.waitForExit(), 0);
    EXPECT_EQ(version.output(), "quillon-server " QUILLON_VERSION "\n");

    ServerProcess help(ServerLaunch{.args = {"--help"}});
    EXPECT_EQ(help.waitForExit(), 0);
    EXPECT_NE(help.output().find("--version"), std::string::npos) << help.output();
}

TEST(ServerStartup, WithoutConfigTheOneBesideTheExecutableIsUsed) {
    // A copy of the server in a folder of its own, with a zones.json of one zone.
    TempDir dir;
    const fs::path binary = dir.path() / "quillon-server";
    fs::copy_file(QUILLON_SERVER_BIN, binary);
    const std::string config = dir.write("zones.json", zoneWithRooms("besideZone", 1));

    ServerProcess help(
        ServerLaunch{.args = {"--help"}, .binary = binary.string(), .shippedConfig = false});
    EXPECT_EQ(help.waitForExit(), 0);
    EXPECT_NE(help.output().find("default: " + config + " (beside the executable)"),
              std::string::npos)
        << help.output();

    ServerProcess server(ServerLaunch{.binary = binary.string(), .shippedConfig = false});
    ASSERT_TRUE(server.running()) << server.output();
    RawConnection c(server.port());
    EXPECT_GT(c.loginAs("U", "besideZone"), 0);

    // Without it the next place is taken: the installed one if there is one,
    // else the shipped file of the source tree.
    fs::remove(config);
    const bool installed = fs::exists(QUILLON_INSTALLED_SERVER_CONFIG);
    const std::string next = installed ? "default: " QUILLON_INSTALLED_SERVER_CONFIG
                                         " (in the installed data folder)"
                                       : "default: " QUILLON_SERVER_CONFIG " (in the source tree)";
    ServerProcess fallback(
        ServerLaunch{.args = {"--help"}, .binary = binary.string(), .shippedConfig = false});
    EXPECT_EQ(fallback.waitForExit(), 0);
    EXPECT_NE(fallback.output().find(next), std::string::npos) << fallback.output();
}

TEST(ServerStartup, BindTakesAHostName) {
    ServerProcess server({"--bind", "localhost"});
    ASSERT_TRUE(server.running()) << server.output();
    RawConnection c(server.port());  // to 127.0.0.1
    EXPECT_GT(c.loginAs("U", kGameZone), 0);

    ServerProcess unknown({"--bind", "no-such-host.invalid"});
    EXPECT_EQ(unknown.waitForExit(), 2);
    EXPECT_NE(unknown.output().find("cannot resolve"), std::string::npos) << unknown.output();
}

}  // namespace
