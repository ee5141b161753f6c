/*
 * Runs writeFileAtomically against real files in a temporary folder and compares the reported
 * outcome, the bytes under the target name and the folder's listing. The listing is what exposes a
 * leftover temporary file, so a test must put nothing unrelated into its folder. The tests move
 * from replacing or keeping a file, through a callback that can cancel, to targets that cannot be
 * written, racing threads and a simulated full disk. That last case sets a fault outside the write
 * call itself, so it has to be cleared before other tests write.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/AtomicFile.h"

namespace fs = std::filesystem;
using engine::AtomicWrite;
using engine::writeFileAtomically;
using Outcome = engine::AtomicWrite::Outcome;

namespace {

struct AtomicFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id plus test name keeps test processes running side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("quillon-atomic-" + std::to_string(::getpid()) + "-" + info->name());
        // Process ids are reused, so a killed run may have left this folder behind; names() is
        // compared whole and needs an empty start.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A file that cannot be opened reads as an empty string, not as an error, which is why the
    // callers compare against non-empty text.
    static std::string read(const fs::path& path) {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on.
    void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Directory iteration has no fixed order; sorting makes the result comparable with a literal
    // list. Folders are listed too.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AtomicFileTest, ReplacingOrKeepingAnExistingFile) {
    const fs::path file = dir / "data.txt";
    // A new name is written either way; an old file is replaced only when asked.
    struct Case {
        bool replace;
        bool existing;
        Outcome outcome;
        const char* after;
    };
    for (const Case c :
         {Case{true, false, Outcome::Written, "new"}, Case{true, true, Outcome::Written, "new"},
          Case{false, false, Outcome::Written, "new"},
          Case{false, true, Outcome::NameTaken, "old"}}) {
        SCOPED_TRACE(::testing::Message()
                     << "replace " << c.replace << ", existing " << c.existing);
        // Clears what the previous row left, so a row with existing false really starts without
        // the file. Removing a missing file is not an error.
        fs::remove(file);
        if (c.existing) write(file, "old");
        const AtomicWrite result = writeFileAtomically(file, "new", c.replace);
        EXPECT_EQ(result.outcome, c.outcome) << result.error;
        EXPECT_EQ(bool(result), c.outcome == Outcome::Written);
        EXPECT_EQ(read(file), c.after);
        EXPECT_EQ(names(), std::vector<std::string>{"data.txt"}) << "no temporary file is left";
    }
}

TEST_F(AtomicFileTest, TheLastLookSeesTheOldFileAndCanCallTheWriteOff) {
    const fs::path file = dir / "data.txt";
    write(file, "old");
    std::string seen;
    // The callback reads the target itself, which shows that the old bytes are still under the
    // name at that moment. Returning false must give Abandoned, an outcome distinct from Failed.
    const AtomicWrite off = writeFileAtomically(file, "new", true, [&] {
        seen = read(file);
        return false;
    });
    EXPECT_EQ(off.outcome, Outcome::Abandoned);
    EXPECT_FALSE(off);
    EXPECT_EQ(seen, "old") << "the look comes before the name changes hands";
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"data.txt"});

    const AtomicWrite on = writeFileAtomically(file, "new", true, [] { return true; });
    EXPECT_TRUE(on) << on.error;
    EXPECT_EQ(read(file), "new");
}

TEST_F(AtomicFileTest, FailuresSayWhatAndChangeNothing) {
    // The place of the file is taken by a folder with something in it.
    const fs::path blocked = dir / "blocked";
    // A file cannot be renamed over a folder, so the write fails at the replacing step even with
    // replace true. The inner folder also shows afterwards that the blocked one was not emptied.
    fs::create_directories(blocked / "inside");
    const AtomicWrite replaced = writeFileAtomically(blocked, "new", true);
    EXPECT_EQ(replaced.outcome, Outcome::Failed);
    EXPECT_NE(replaced.error.find("cannot replace " + blocked.string()), std::string::npos)
        << replaced.error;
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(names(), std::vector<std::string>{"blocked"}) << "no temporary file is left";

    // No folder to write into.
    const AtomicWrite nowhere = writeFileAtomically(dir / "missing" / "data.txt", "new", true);
    EXPECT_EQ(nowhere.outcome, Outcome::Failed);
    EXPECT_NE(nowhere.error.find((dir / "missing").string()), std::string::npos) << nowhere.error;
    // The missing parent must not be created as a side effect of the failed write.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(AtomicFileTest, WritersRacingForOneNameNeverReplaceEachOther) {
    const fs::path file = dir / "data.txt";
    // Texts long enough that a write mixed from two would show.
    constexpr int kWriters = 8;
    std::vector<std::string> texts;
    // Each text is 65536 copies of one letter, 'a' to 'h', so a mixture or a shortened text
    // matches no entry in the search below.
    for (int i = 0; i < kWriters; ++i) texts.push_back(std::string(64 * 1024, char('a' + i)));
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "replace " << replace);
        fs::remove(file);
        std::atomic<int> written{0};
        std::atomic<int> taken{0};
        // Threads spin on this flag until all have been created; otherwise the first could finish
        // before the last one starts, and there would be no race.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while threads run. The rest
        // is shared by reference, which holds because the threads are joined before these
        // variables go away.
        for (int i = 0; i < kWriters; ++i)
            threads.emplace_back([&, i] {
                while (!go) std::this_thread::yield();
                const AtomicWrite result = writeFileAtomically(file, texts[i], replace);
                if (result.outcome == Outcome::Written) ++written;
                if (result.outcome == Outcome::NameTaken) ++taken;
            });
        go = true;
        for (auto& t : threads) t.join();
        // Without replace, one of the 8 writers gets the name and 7 see NameTaken. With replace,
        // all 8 succeed and any one of their texts may remain.
        EXPECT_EQ(written, replace ? kWriters : 1);
        EXPECT_EQ(taken, replace ? 0 : kWriters - 1);
        const std::string kept = read(file);
        EXPECT_NE(std::find(texts.begin(), texts.end(), kept), texts.end())
            << "the file is one writer's text, whole";
        EXPECT_EQ(names(), std::vector<std::string>{"data.txt"}) << "no temporary file is left";
    }
}

// A disk filling up part of the way through a write: nothing of the new file
// stays, the old one is untouched, and the reason is the system's.
TEST_F(AtomicFileTest, AWriteCutShortByAFullDiskLeavesOnlyTheOldFile) {
    const fs::path file = dir / "data.bin";
    ASSERT_TRUE(engine::writeFileAtomically(file, "old", true));
    // A destructor clears the fault even when an ASSERT leaves the test early, so it cannot leak
    // into later tests.
    struct ClearFault {
        ~ClearFault() { engine::setWriteFault(std::nullopt); }
    } clear;
    // The two pieces total 100004 bytes. A fault after 0 stops the write at once, 5 lands one byte
    // into the second piece, just past the 4 of "head", and 70000 falls deep inside it.
    for (const std::uintmax_t after : {0u, 5u, 70000u}) {
        SCOPED_TRACE(after);
        engine::setWriteFault(engine::WriteFault{"data.bin", after, ENOSPC});
        const std::string big(100000, 'n');
        const engine::AtomicWrite w =
            engine::writeFileAtomically(file, {std::string_view("head"), big}, true);
        EXPECT_EQ(w.outcome, engine::AtomicWrite::Outcome::Failed);
        EXPECT_NE(w.error.find("No space left on device"), std::string::npos) << w.error;
        EXPECT_EQ(names(), std::vector<std::string>{"data.bin"});
        EXPECT_EQ(read(file), "old");
    }
    // Another name is not touched by the fault; the pieces follow each other.
    engine::setWriteFault(engine::WriteFault{"other.bin", 0, ENOSPC});
    // With a fault at 0 bytes, a match on the wrong name would fail this write immediately.
    ASSERT_TRUE(engine::writeFileAtomically(file, {std::string_view("he"), "ad"}, true));
    EXPECT_EQ(read(file), "head");
}

}  // namespace
