// quillon-server with --data-dir: the folder it holds, the file it sets aside.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ServerProcess.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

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

TEST(ServerData, AnEmptyFolderNameIsRefused) {
    ServerProcess server(std::vector<std::string>{"--data-dir", ""});
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_NE(server.output().find("--data-dir needs a folder"), std::string::npos)
        << server.output();
}

}  // namespace
