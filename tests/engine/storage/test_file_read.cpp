/*
 * Checks that readRegularFile returns bytes only for a regular file within the given limit, and
 * that a refusal carries its own outcome and exact error text. A table of small builders creates
 * one filesystem object per row and passes its path to the reader. A second test reads from /proc,
 * where the reported size cannot be used to enforce the limit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/storage/FileRead.h"

namespace fs = std::filesystem;
using engine::FileRead;
using engine::readRegularFile;
using Outcome = engine::FileRead::Outcome;

namespace {

struct FileReadTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("quillon-file-read-" + std::to_string(::getpid()) + "-" + info->name());
        // Leftovers under a reused process id would make the symlink, mkfifo and create_directory
        // steps meet existing names.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(FileReadTest, OnlyARegularFileWithinTheLimitIsRead) {
    constexpr std::uintmax_t kLimit = 100;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        Outcome outcome;
        std::string bytes;
        const char* error;
    };
    // The returned builder keeps its own copy of the text, since the parameter is gone by the time
    // the row runs.
    const auto text = [](std::string t) {
        return [t](const fs::path& p) { std::ofstream(p, std::ios::binary) << t; };
    };
    // The limit is inclusive: 100 bytes are read whole, while 101 give TooLarge and no bytes.
    const Case cases[] = {
        {"a small file", text("abc"), Outcome::Read, "abc", ""},
        {"an empty file", text(""), Outcome::Read, "", ""},
        {"a file of the limit", text(std::string(kLimit, 'x')), Outcome::Read,
         std::string(kLimit, 'x'), ""},
        {"one byte past the limit", text(std::string(kLimit + 1, 'x')), Outcome::TooLarge, "",
         "larger than 100 bytes"},
        {"a link to a file",
         [](const fs::path& p) {
             std::ofstream(p.string() + ".real") << "linked";
             // A failed ASSERT here leaves only the lambda; the row's checks still run and report
             // as well.
             ASSERT_EQ(::symlink((p.string() + ".real").c_str(), p.c_str()), 0);
         },
         Outcome::Read, "linked", ""},
        {"nothing", [](const fs::path&) {}, Outcome::Missing, "", "No such file or directory"},
        {"a FIFO without a writer",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, Outcome::NotRegular,
         "", "not a regular file (a FIFO)"},
        {"a link to /dev/zero",
         [](const fs::path& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         Outcome::NotRegular, "", "not a regular file (a character device)"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Outcome::NotRegular, "",
         "not a regular file (a folder)"},
        {"a link to nothing", [](const fs::path& p) { ASSERT_EQ(::symlink("gone", p.c_str()), 0); },
         Outcome::Failed, "", "a link to nothing (No such file or directory)"},
        {"a loop of links",
         [](const fs::path& p) { ASSERT_EQ(::symlink(p.filename().c_str(), p.c_str()), 0); },
         Outcome::Failed, "", "Too many levels of symbolic links"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets a fresh name, f0 to f10, so no object has to be removed between rows.
        // Relative link targets resolve inside this folder: f10 points to f10 and loops, while f9
        // points to "gone", which no row creates.
        const fs::path file = dir / ("f" + std::to_string(n++));
        c.make(file);
        // This call must return for every row: an ordinary blocking open of a FIFO waits for a
        // writer, and /dev/zero never reaches an end.
        const FileRead r = readRegularFile(file, kLimit);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.bytes, c.bytes);
        // The whole message is compared, so a successful read must leave the error empty.
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(bool(r), c.outcome == Outcome::Read);
    }
}

// A file whose size says nothing (they read as 0 under /proc) is still cut at
// the limit rather than read whole.
TEST_F(FileReadTest, AFileThatClaimsNoSizeIsStillBounded) {
    const FileRead small = readRegularFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(small) << small.error;
    // VmRSS stands some way down the listing, so finding it shows that reading went on despite the
    // reported size of 0.
    EXPECT_NE(small.bytes.find("VmRSS"), std::string::npos);
    // The status text is longer than 16 bytes, and the result must be a refusal with no bytes, so
    // that a caller cannot take a prefix for the whole file.
    const FileRead cut = readRegularFile("/proc/self/status", 16);
    EXPECT_EQ(cut.outcome, Outcome::TooLarge);
    EXPECT_TRUE(cut.bytes.empty());
}

}  // namespace
