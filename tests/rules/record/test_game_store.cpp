/*
 * Checks the store that keeps finished games as numbered text files in one folder. The fixture
 * gives a test a path of its own; the test then saves through the store, plants raw files, or does
 * both, and compares what list() returns, which names and bytes lie in the folder, and which log
 * lines were captured. A new save takes the number after the highest one in use, so the order of
 * saves and planted files decides the expected names. A file must be planted before the save whose
 * number or clean-up it should influence.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "rules/record/GameStore.h"

namespace fs = std::filesystem;

namespace {

class GameStoreTest : public ::testing::Test {
protected:
    // The process id and the test name keep parallel runs and neighbouring tests out of each
    // other's files. The constructor still clears the path, in case an earlier run with the same
    // id left something there.
    fs::path root = fs::temp_directory_path() /
                    ("quillon-games-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from root, so it must stay declared after it: members are initialised in declaration
    // order. The folder is not created here, which lets a test start a store without one.
    fs::path folder = root / "data" / "games";
    engine::LogCapture log;

    GameStoreTest() { fs::remove_all(root); }
    ~GameStoreTest() override { fs::remove_all(root); }

    // A short finished game told apart by its white player's name.
    static GameFile game(const std::string& white) {
        // The text must stay legal, because value() is taken without a check. e2-e3A captures e4
        // and e5, and only that leaves e5 empty for the pawn on d4.
        Parsed<GameRecord> moves = parseMoveText("1. e2-e3A d4-e5W\nwhite gives up\n");
        return GameFile{white, "Bo", "MICROCOSMOS", "2024-05-01T12:34:56Z", moves.value()};
    }

    void writeRaw(const std::string& name, const std::string& bytes) {
        fs::create_directories(folder);
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before the caller goes on.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> filesInFolder() {
        std::vector<std::string> out;
        // Directory order is unspecified, hence the sort below. Subfolders and dot files are
        // listed too, so a leftover temporary file would show up.
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> whites(const std::vector<GameStore::Entry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.game.whiteName);
        return out;
    }
};

TEST_F(GameStoreTest, SavesIntoANewFolderAndListsNewestFirst) {
    GameStore store(folder);
    EXPECT_TRUE(store.list().empty());  // no folder yet
    for (const char* white : {"first", "second", "third"}) ASSERT_TRUE(store.save(game(white)));

    EXPECT_EQ(whites(store.list()), (std::vector<std::string>{"third", "second", "first"}));
    // Nothing but the games: no temporary file is left behind.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"game-00000001.txt", "game-00000002.txt",
                                                         "game-00000003.txt"}));
    EXPECT_EQ(readRaw("game-00000003.txt"), writeGameFile(game("third")));
    EXPECT_EQ(store.list().front().file, folder / "game-00000003.txt");
    EXPECT_EQ(store.list().front().game, game("third"));
}

TEST_F(GameStoreTest, KeepsTheLast200Games) {
    // Plants 200 files directly, so that a single save makes 201 and pushes out game 1 alone. The
    // number is spelled out here and compared with kKeptGames below: changing the constant means
    // changing this test.
    for (int n = 1; n <= 200; ++n)
        writeRaw(GameStore::fileName(n), writeGameFile(game("old " + std::to_string(n))));
    GameStore store(folder);
    const std::optional<fs::path> saved = store.save(game("new"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, folder / "game-00000201.txt");

    const std::vector<GameStore::Entry> kept = store.list();
    ASSERT_EQ(kept.size(), GameStore::kKeptGames);
    EXPECT_EQ(kept.front().game.whiteName, "new");
    EXPECT_EQ(kept.back().game.whiteName, "old 2");
    EXPECT_FALSE(fs::exists(folder / "game-00000001.txt"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "game-00000001.txt"));
}

TEST_F(GameStoreTest, DamagedFilesAreSkippedWithALogLineAndNeverRemoved) {
    GameStore store(folder, 2);
    ASSERT_TRUE(store.save(game("one")));
    const std::string garbage = "\x89PNG\r\n";
    writeRaw("game-00000002.txt", garbage);
    const std::string cut = writeGameFile(game("cut")).substr(0, 60);  // a write cut short
    writeRaw("game-00000003.txt", cut);
    // The damaged file 3 still holds its number, so this save becomes 4 and the next one 5. With a
    // limit of 2, the good games 1 and 4 fit; game 5 is the third, and game 1 goes.
    ASSERT_TRUE(store.save(game("four")));
    ASSERT_TRUE(store.save(game("five")));

    // The damaged ones count for nothing: the two newest good games stay,
    // and only the older good one went.
    log.clear();
    // The log was emptied just before, so the warnings expected below come from this listing and
    // not from the saves.
    EXPECT_EQ(whites(store.list()), (std::vector<std::string>{"five", "four"}));
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{"game-00000002.txt", "game-00000003.txt",
                                        "game-00000004.txt", "game-00000005.txt"}));
    EXPECT_EQ(readRaw("game-00000002.txt"), garbage);
    EXPECT_EQ(readRaw("game-00000003.txt"), cut);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "game store: skipped the damaged file " +
                                 (folder / "game-00000002.txt").string() + ": line 1, column 1: "));
    // The reported position depends on where byte 60 falls in the written file, so a change to the
    // file's layout can shift it.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             (folder / "game-00000003.txt").string() + ": line 5, column 1: "));
}

TEST_F(GameStoreTest, AFileOfALaterFormatIsKeptAndItsNumberNotReused) {
    GameStore store(folder, 1);
    std::string later = writeGameFile(game("later"));
    // Raises the format number in place. If the written file no longer held "game 1", find() would
    // give npos and replace() would throw.
    later.replace(later.find("game 1"), 6, "game 3");
    writeRaw("game-00000007.txt", later);
    const std::optional<fs::path> saved = store.save(game("ours"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, folder / "game-00000008.txt");
    // With a limit of 1 this save, number 9, removes number 8. Number 7 is older but does not
    // count towards the limit.
    ASSERT_TRUE(store.save(game("ours again")));

    EXPECT_EQ(whites(store.list()), (std::vector<std::string>{"ours again"}));
    EXPECT_EQ(readRaw("game-00000007.txt"), later);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "skipped the file of a later format"));
}

TEST_F(GameStoreTest, FilesThatAreNotGamesAreLeftAlone) {
    writeRaw("notes.txt", "mine");
    writeRaw("game-12.txt", "too few digits");
    writeRaw(".game-1-0.tmp", "a save that never finished");
    // A folder under a valid game name. It must not push the next number to 10: the saves below
    // get 1, 2 and 3.
    fs::create_directories(folder / "game-00000009.txt");
    GameStore store(folder, 1);
    for (const char* white : {"a", "b", "c"}) ASSERT_TRUE(store.save(game(white)));

    EXPECT_EQ(whites(store.list()), (std::vector<std::string>{"c"}));
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{".game-1-0.tmp", "game-00000003.txt", "game-00000009.txt",
                                        "game-12.txt", "notes.txt"}));
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "game store"));
}

TEST_F(GameStoreTest, AHugeFileIsNotReadIn) {
    // 3 << 20 is 3145728 bytes, three times the limit named in the warning.
    writeRaw("game-00000001.txt", std::string(3 << 20, 'x'));
    GameStore store(folder);
    EXPECT_TRUE(store.list().empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "larger than 1048576 bytes"));
    EXPECT_TRUE(fs::exists(folder / "game-00000001.txt"));
}

TEST_F(GameStoreTest, AGameThatWouldNotReadBackIsRefused) {
    GameStore store(folder);
    GameFile noDate = game("x");
    noDate.date = "yesterday";
    GameFile illegal = game("y");
    illegal.game.turns[1].steps[0].toCol = 0;  // d4-a5: no such step
    for (const GameFile& bad : {noDate, illegal}) {
        // Emptied on each round, so the second game cannot pass on the error line of the first.
        log.clear();
        EXPECT_FALSE(store.save(bad));
        EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                                 "game store: refused a game that does not read back as itself"));
    }
    // The refusal comes before anything is written, so not even the folder has been made.
    EXPECT_FALSE(fs::exists(folder));
}

TEST(GameStoreNames, AreNumberedInSavingOrder) {
    EXPECT_EQ(GameStore::fileName(42), "game-00000042.txt");
    // Eight digits are the least width, not the most: 42 is padded, while nine digits are written
    // in full.
    EXPECT_EQ(GameStore::fileName(123456789), "game-123456789.txt");
    EXPECT_EQ(GameStore::numberOf("game-00000042.txt"), 42u);
    EXPECT_EQ(GameStore::numberOf("game-123456789.txt"), 123456789u);
    // The whole name must match, letter case included. The first name fails for having seven
    // digits, one too few.
    for (const char* other : {"game-0000042.txt", "game-0000004x.txt", "game-00000042.txt.tmp",
                              "Game-00000042.txt", "game-00000042.TXT", "game-.txt"})
        EXPECT_FALSE(GameStore::numberOf(other)) << other;
}

}  // namespace
