// The endgame tables' file on a disk that is full, fills up while they are
// written, or holds something else under their name: the tables stay usable
// for the run, nothing of theirs stays on the disk, and the game in progress
// can still be saved beside them.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/master/MasterEndgames.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileRead.h"
#include "rules/record/GameInProgress.h"

namespace fs = std::filesystem;

namespace {

GameInProgress sampleGame() {
    Parsed<GameRecord> moves = parseMoveText("1. f3-e3W h4-g3A-f3W-f2A\n2. e3-f3W");
    if (!moves) {
        ADD_FAILURE() << moves.error().text();
        return {};
    }
    GameInProgress saved;
    saved.computer = 2;
    saved.texts = {{"nameJWhite", "Ravo"}, {"nameJBlack", "Master(AI)"}};
    saved.game = GameFile{"Ravo", "Master(AI)", "OLDPAPER", "2024-05-01T12:34:56Z", moves.value()};
    return saved;
}

class EndgamesOnDisk : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("quillon-endgames-disk-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path tables = dir / MasterEndgames::kFileName;
    fs::path game = dir / "game-in-progress.txt";
    engine::LogCapture log;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        engine::setWriteFault(std::nullopt);
        fs::remove_all(dir);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string logged() const {
        std::string all;
        for (const auto& l : log.lines()) all += l.text + "\n";
        return all;
    }
};

// The disk fills up part of the way through the file.
TEST_F(EndgamesOnDisk, AWriteThatFailsLeavesNothingAndTheTablesServeTheRun) {
    engine::setWriteFault(engine::WriteFault{MasterEndgames::kFileName, 1 << 20, ENOSPC});
    MasterEndgames t;
    t.loadOrBuild(tables);
    EXPECT_TRUE(t.ready()) << "kept in memory";
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "No space left on device")) << logged();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "kept in memory for this run"));
    EXPECT_EQ(names(), std::vector<std::string>{}) << "no part of the file is left";
    EXPECT_TRUE(saveGameInProgress(game, sampleGame()));

    // With room again, the next start writes them.
    engine::setWriteFault(std::nullopt);
    MasterEndgames next;
    next.loadOrBuild(tables);
    EXPECT_EQ(MasterEndgames().load(tables), MasterEndgames::LoadResult::Loaded);
    EXPECT_EQ(names(), (std::vector<std::string>{"game-in-progress.txt", "master-endgames.bin"}));
}

// A run killed while it wrote the tables leaves its hidden temporary file; the
// next start takes that space back, but never a file another run is writing
// at this moment.
TEST_F(EndgamesOnDisk, ATemporaryFileLeftByAKilledRunIsRemovedAtTheNextStart) {
    const fs::path killed = dir / ".master-endgames.bin.tmp-Ab12Cd";
    const fs::path writing = dir / ".master-endgames.bin.tmp-Ef34Gh";
    const fs::path other = dir / ".game-in-progress.txt.tmp-Ij56Kl";
    for (const fs::path& p : {killed, writing, other}) std::ofstream(p) << std::string(4096, 'x');
    fs::last_write_time(killed, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(1));
    MasterEndgames t;
    t.loadOrBuild(tables);
    ASSERT_TRUE(t.ready());
    EXPECT_FALSE(fs::exists(killed)) << logged();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, killed.filename().string())) << logged();
    EXPECT_TRUE(fs::exists(writing)) << "a fresh one may be another run's";
    EXPECT_TRUE(fs::exists(other)) << "only the tables' own";
}

// Something other than a regular file under the tables' name is never
// waited on (a FIFO would hold the loader for ever) and never read whole.
TEST_F(EndgamesOnDisk, AFifoOrADeviceInPlaceOfTheFileIsRefusedAndReplaced) {
    struct Case {
        const char* what;
        bool (*make)(const fs::path&);
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         "not a regular file (a FIFO)"},
        {"a link to /dev/zero",
         [](const fs::path& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         "not a regular file (a character device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(tables);
        log.clear();
        ASSERT_TRUE(c.make(tables));
        std::string why;
        EXPECT_EQ(MasterEndgames().load(tables, &why), MasterEndgames::LoadResult::Damaged);
        EXPECT_EQ(why, c.why);
        MasterEndgames t;
        t.loadOrBuild(tables);
        EXPECT_TRUE(t.ready());
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.why)) << logged();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tables)));
        EXPECT_EQ(MasterEndgames().load(tables), MasterEndgames::LoadResult::Loaded);
    }
}

// A real small disk holding the data folder, with too little room left for
// the tables; as an earlier version left it, the rest is taken by their
// unfinished file.
class EndgamesOnASmallDisk : public EndgamesOnDisk {
protected:
    bool mounted = false;
    void SetUp() override {
        EndgamesOnDisk::SetUp();
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=3m,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk case runs only where mounting is allowed";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        EndgamesOnDisk::TearDown();
    }
};

TEST_F(EndgamesOnASmallDisk, TheTablesAreSkippedAndTheGameInProgressIsSaved) {
    const std::string others(3 << 19, 'o');  // 1.5 MiB of the player's other files
    std::ofstream(dir / "other.bin", std::ios::binary) << others;
    {
        std::ofstream part(tables.string() + ".part", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (part.write(block.data(), std::streamsize(block.size()))) {
        }
    }
    ASSERT_LT(*engine::freeBytes(dir), 64u * 1024) << "the disk is full";

    MasterEndgames t;
    t.loadOrBuild(tables);
    EXPECT_TRUE(t.ready());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "removed the unfinished")) << logged();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "bytes free in " + dir.string()))
        << logged();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "kept in memory for this run"));
    EXPECT_EQ(names(), std::vector<std::string>{"other.bin"});
    ASSERT_TRUE(saveGameInProgress(game, sampleGame())) << logged();
    ASSERT_TRUE(loadGameInProgress(game).game);

    // Every start again: the same, with the saved game untouched.
    log.clear();
    MasterEndgames again;
    again.loadOrBuild(tables);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "bytes free in"));
    EXPECT_EQ(names(), (std::vector<std::string>{"game-in-progress.txt", "other.bin"}));
    EXPECT_TRUE(saveGameInProgress(game, sampleGame())) << logged();
    EXPECT_EQ(engine::readRegularFile(dir / "other.bin", others.size()).bytes, others);
}

}  // namespace
