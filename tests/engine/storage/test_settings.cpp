#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

// Gives each test its own folder and a settings path inside it. The file itself is not created, so
// a test that writes nothing starts with a missing file.
struct SettingsTest : ::testing::Test {
    fs::path dir;
    fs::path file;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("quillon-settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // A missing file gives an empty string here, so tests about absence ask fs::exists instead.
    static std::string read(const fs::path& path) {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    // Copies and set-aside files share the prefix "settings.json.damaged-". The rfind from
    // position 0 is a test for that prefix, and more than one result means that a file was set
    // aside more than once.
    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0)
                out.push_back(e.path());
        return out;
    }
};

TEST_F(SettingsTest, EachTypeRoundTripsThroughTheFile) {
    {
        // The inner scope ends this object before the second one opens the file, so the later
        // values can come from nowhere but the disk.
        Settings s(file);
        s.setString("nameJWhite", "Rija \"the\" ñy\n");
        s.setString("empty", "");
        s.setInt("NbManches", 3);
        s.setInt("min", INT32_MIN);
        s.setInt("max", INT32_MAX);
        // 0.1 has no exact binary form and is compared with == after the round trip, so the file
        // must carry enough digits to give back the same float.
        s.setFloat("SoundVolume", 0.1f);
        s.setFloat("whole", 2.0f);  // stays a float
        // Below the smallest normal float, about 1.18e-38, so a subnormal value has to survive as
        // well.
        s.setFloat("tiny", 1e-38f);
        EXPECT_EQ(s.getInt("NbManches"), 3) << "reads see writes before any save";
        ASSERT_TRUE(s.save());
    }
    Settings again(file);
    EXPECT_EQ(again.getString("nameJWhite"), "Rija \"the\" ñy\n");
    EXPECT_TRUE(again.hasKey("empty"));
    EXPECT_EQ(again.getInt("NbManches"), 3);
    EXPECT_EQ(again.getInt("min"), INT32_MIN);
    EXPECT_EQ(again.getInt("max"), INT32_MAX);
    EXPECT_EQ(again.getFloat("SoundVolume"), 0.1f);
    EXPECT_EQ(again.getFloat("whole"), 2.0f);
    EXPECT_EQ(again.getFloat("tiny"), 1e-38f);
    EXPECT_FALSE(again.setAside());
}

TEST_F(SettingsTest, KeysWithOddCharactersSaveWithoutThrowing) {
    {
        Settings s(file);
        s.setString("a/b c.d\\\"e", "x");
        // The length is given because a plain C string would end at the NUL: three letters, the
        // NUL and three more make 7.
        s.setString(std::string("nul\0key", 7), "y");
        s.setInt("ok", 1);
        s.setString("bad\xff", "value\xfe");  // not UTF-8: JSON cannot carry it as is
        engine::LogCapture log;
        bool saved = false;
        // The flag is set inside the macro, so if save() threw it would stay false and the next
        // check would fail too.
        EXPECT_NO_THROW(saved = s.save());
        EXPECT_TRUE(saved);
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "not valid UTF-8"));
    }
    Settings again(file);
    EXPECT_FALSE(again.setAside());
    EXPECT_EQ(again.getString("a/b c.d\\\"e"), "x");
    EXPECT_EQ(again.getString(std::string("nul\0key", 7)), "y");
    EXPECT_EQ(again.getInt("ok"), 1);
    EXPECT_EQ(again.keys().size(), 4u) << "the bad key is kept, its bytes replaced";
}

TEST_F(SettingsTest, MissingKeysAndWrongTypesGiveTheFallback) {
    engine::LogCapture log;
    Settings s(file);
    // The entry is set in memory, not read from a file. That is what makes the mismatched reads
    // below quiet, where the same reads of a stored entry are logged and cause a copy.
    s.setInt("isOnline", 1);
    EXPECT_EQ(s.getString("isOnline", "none"), "none");
    EXPECT_EQ(s.getFloat("isOnline", 0.5f), 0.5f);
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getString("absent"), "");
    s.setString("isOnline", "yes");  // a write may change the type
    EXPECT_EQ(s.getString("isOnline"), "yes");
    EXPECT_EQ(s.getInt("isOnline", 7), 7);
    EXPECT_TRUE(log.lines().empty()) << "a type the program itself set is no damage";
    EXPECT_TRUE(damagedFiles().empty());
}

TEST_F(SettingsTest, DeleteAndUnsavedChanges) {
    Settings s(file);
    s.setInt("a", 1);
    s.setInt("b", 2);
    ASSERT_TRUE(s.save());
    s.deleteKey("a");
    EXPECT_FALSE(s.hasKey("a"));
    // Deleting a key that is not there does nothing and is no error.
    s.deleteKey("never there");
    s.setInt("c", 3);
    // Each temporary Settings reads the file anew, so it shows what is on the disk and not what s
    // holds in memory.
    EXPECT_TRUE(Settings(file).hasKey("a")) << "nothing reaches the disk before save()";
    EXPECT_FALSE(Settings(file).hasKey("c"));
    // Drops both unsaved changes: the deleted "a" comes back and the new "c" is gone.
    s.reload();
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"a", "b"}));
    s.deleteAll();
    EXPECT_TRUE(s.keys().empty());
    ASSERT_TRUE(s.save());
    EXPECT_TRUE(Settings(file).keys().empty());
}

TEST_F(SettingsTest, MissingFileStartsEmptyWithoutComplaint) {
    engine::LogCapture log;
    // Neither the folder nor the file exists. That is a normal first start, unlike an empty file,
    // which counts as damaged.
    Settings s(dir / "sub" / "settings.json");
    EXPECT_TRUE(s.keys().empty());
    EXPECT_TRUE(log.lines().empty());
    s.setInt("x", 1);
    EXPECT_TRUE(s.save()) << "creates the folder";
    EXPECT_EQ(Settings(dir / "sub" / "settings.json").getInt("x"), 1);
}

// Files that cannot be read as a whole are set aside and the settings start empty.
class DamagedFiles : public SettingsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedFiles, AreSetAsideAndDefaultsUsed) {
    write(GetParam());
    engine::LogCapture log;
    Settings s(file);
    // This matters for the row cut short: its entry "a" is complete and could be read, but it is
    // not used when the file as a whole does not parse.
    EXPECT_TRUE(s.keys().empty()) << "never half-read";
    ASSERT_TRUE(s.setAside());
    // The file is moved away, not copied, so the old name is free for the next save. Files with
    // just some bad entries stay in place instead.
    EXPECT_FALSE(fs::exists(file));
    auto damaged = damagedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    std::ostringstream kept;
    kept << std::ifstream(damaged[0], std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), GetParam()) << "the damaged file is kept as it was";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "settings.json"));

    // Once the damaged file is kept under another name, saving is allowed again and starts a sound
    // file.
    s.setInt("launch_count", 1);
    ASSERT_TRUE(s.save());
    Settings fresh(file);
    EXPECT_EQ(fresh.getInt("launch_count"), 1);
    EXPECT_FALSE(fresh.setAside());
}

// An empty file is damaged although a missing one is not. The format must be a whole number from 1
// up: "1" as text, 0 and 1.5 all count as damage, while 2 or 17 is taken for a newer version and
// handled by the NewerFormat tests.
INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedFiles,
    ::testing::Values("", "garbage \x01\x02",
                      "{\"format\":1,\"settings\":{\"a\":{\"int\":1}",  // cut short
                      "[1,2,3]", "{\"format\":1}",                      // no settings
                      "{\"format\":1,\"settings\":[]}",                 // not an object
                      // A format that is not a version number says nothing of the layout.
                      "{\"format\":\"1\",\"settings\":{\"a\":{\"int\":1}}}",
                      "{\"format\":0,\"settings\":{\"a\":{\"int\":1}}}",
                      "{\"format\":1.5,\"settings\":{\"a\":{\"int\":1}}}"));

// What stands under the file's name is no settings file at all: a FIFO (no
// writer: reading would wait for ever), a link to a device that never ends,
// a folder, a file past the size limit, a link to nothing, a loop of links.
// Each is moved aside as it is, never waited on or read whole, and the game
// starts on defaults with a line that says what was found.
TEST_F(SettingsTest, AnythingButABoundedRegularFileIsSetAsideAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
        fs::file_type keptAs;
    };
    const std::string large = "{\"format\":1,\"settings\":{\"a\":{\"string\":\"" +
                              std::string(Settings::kMaxFileBytes, 'x') + "\"}}}";
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file (a FIFO)", fs::file_type::fifo},
        {"a link to /dev/zero",
         [](const fs::path& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "is not a regular file (a character device)", fs::file_type::symlink},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         "is not a regular file (a folder)", fs::file_type::directory},
        {"a valid file past the limit",
         [&large](const fs::path& p) { std::ofstream(p, std::ios::binary) << large; },
         "is larger than 1048576 bytes, the limit of a settings file", fs::file_type::regular},
        {"a link to nothing",
         [](const fs::path& p) { ASSERT_EQ(::symlink("gone.json", p.c_str()), 0); },
         "cannot be read: a link to nothing", fs::file_type::symlink},
        {"a loop of links",
         [](const fs::path& p) {
             ASSERT_EQ(::symlink(p.filename().c_str(), p.c_str()), 0);  // itself
         },
         "cannot be read: Too many levels of symbolic links", fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(file);
        engine::LogCapture log;
        Settings s(file);
        EXPECT_TRUE(s.keys().empty());
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, file.string() + " " + c.why))
            << (log.lines().empty() ? "nothing logged" : log.lines().front().text);
        ASSERT_TRUE(s.setAside());
        EXPECT_EQ(damagedFiles(), std::vector<fs::path>{*s.setAside()});
        EXPECT_EQ(fs::symlink_status(*s.setAside()).type(), c.keptAs) << "moved as it was";
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, "moved to " + s.setAside()->string()));
        if (c.keptAs == fs::file_type::regular) {
            EXPECT_EQ(read(*s.setAside()), large);
        }

        s.setInt("launch_count", 1);
        ASSERT_TRUE(s.save());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(Settings(file).getInt("launch_count"), 1);
    }
}

// A link set aside earlier, leading nowhere or round in a loop, still holds
// its name: the next one set aside in the same second gets a name of its own.
TEST_F(SettingsTest, ALinkSetAsideEarlierIsNeverReplacedByTheNextOne) {
    std::vector<std::pair<fs::path, fs::path>> kept;  // set aside as, leading to
    for (const char* target : {"gone.json", "settings.json", "other.json"}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(::symlink(target, file.c_str()), 0);
        Settings s(file);
        ASSERT_TRUE(s.setAside());
        kept.emplace_back(*s.setAside(), target);
    }
    std::vector<fs::path> names;
    for (const auto& [aside, target] : kept) {
        EXPECT_EQ(fs::read_symlink(aside), target) << aside;
        names.push_back(aside);
    }
    std::vector<fs::path> found = damagedFiles();
    std::sort(names.begin(), names.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names) << "every set-aside link kept";
}

// The game never writes a file that it would set aside at the next start.
TEST_F(SettingsTest, ASaveBeyondTheLimitIsRefusedAndTheOldFileKept) {
    {
        Settings s(file);
        s.setInt("NbManches", 3);
        ASSERT_TRUE(s.save());
    }
    const std::string before = read(file);
    engine::LogCapture log;
    Settings s(file);
    s.setString("pasted", std::string(Settings::kMaxFileBytes, 'x'));
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "more than the limit of 1048576 bytes"));
    EXPECT_EQ(read(file), before);
    s.setString("pasted", "short");
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getString("pasted"), "short");
}

// A file at the limit is still a settings file.
TEST_F(SettingsTest, AFileOfExactlyTheLimitIsRead) {
    const std::string head = "{\"format\":1,\"settings\":{\"a\":{\"string\":\"";
    const std::string tail = "\"}}}";
    write(head + std::string(Settings::kMaxFileBytes - head.size() - tail.size(), 'x') + tail);
    ASSERT_EQ(fs::file_size(file), Settings::kMaxFileBytes);
    Settings s(file);
    EXPECT_EQ(s.getString("a").size(), Settings::kMaxFileBytes - head.size() - tail.size());
    EXPECT_FALSE(s.setAside());
}

// JSON keeps only the last of a key given twice; the earlier value would be
// gone with the next save, so it counts as a damaged entry: a copy of the
// file, a line naming the key, the last value kept.
TEST_F(SettingsTest, AKeyGivenTwiceIsLoggedAndTheFileCopiedFirst) {
    struct Case {
        const char* what;
        std::string text;
        const char* named;   // the key's path in the log
        const char* key;     // a key whose value is checked
        std::int32_t value;  // its value once loaded
    };
    const Case cases[] = {
        {"a setting",
         "{\"format\":1,\"settings\":{\"NbManches\":{\"int\":5},\"x\":{\"int\":1},"
         "\"NbManches\":{\"int\":3}}}",
         "\"settings\" > \"NbManches\" is given more than once", "NbManches", 3},
        {"the settings object",
         "{\"format\":1,\"settings\":{\"lost\":{\"int\":9}},\"settings\":{\"x\":{\"int\":1}}}",
         "\"settings\" is given more than once", "x", 1},
        {"a type inside an entry", "{\"format\":1,\"settings\":{\"x\":{\"int\":7,\"int\":1}}}",
         "\"settings\" > \"x\" > \"int\" is given more than once", "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(c.text);
        engine::LogCapture log;
        Settings s(file);
        EXPECT_EQ(s.getInt(c.key), c.value) << "the last value, as any JSON reader sees it";
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.named))
            << (log.lines().empty() ? "nothing logged" : log.lines().front().text);
        ASSERT_TRUE(s.setAside());
        EXPECT_EQ(read(*s.setAside()), c.text) << "the copy keeps the earlier value";
        EXPECT_TRUE(
            log.contains(engine::LogLevel::Error, "a copy is kept as " + s.setAside()->string()));
        // Rewritten without the repeat: the next start is quiet.
        log.clear();
        Settings next(file);
        EXPECT_EQ(next.getInt(c.key), c.value);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(damagedFiles().size(), 1u);
    }
}

TEST_F(SettingsTest, ASetAsideFileKeepsEveryByte) {
    // Not text at all: NUL bytes, bytes that are not UTF-8, no final newline.
    std::string bytes(300000, '\0');
    // 131 is odd and so shares no factor with 256, which makes the pattern run through all 256
    // byte values before it repeats.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 256);
    write(bytes);
    Settings s(file);
    ASSERT_TRUE(s.setAside());
    // setAside() gives the path of the kept file, so this reads the copy and not the original.
    EXPECT_EQ(read(*s.setAside()), bytes);
}

// One bad entry among good ones: the good ones are kept, the bad one is
// dropped and named in the log, and a copy of the file as it was is kept.
struct EntryCase {
    // Also used as the test's name suffix, where GoogleTest does not accept spaces or punctuation.
    const char* name;
    const char* entry;  // the JSON of the bad entry
    const char* why;    // what the log says of it
};
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}
class DamagedEntries : public SettingsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(DamagedEntries, AreDroppedAndTheOthersKept) {
    // Hand-edited layout (CRLF, odd spacing) so that the copy cannot pass by
    // being a fresh dump of the same values.
    const std::string text = std::string("{ \"format\": 1,\r\n  \"settings\": {\r\n") +
                             "    \"nameJWhite\": {\"string\": \"Rija\"},\r\n" +
                             "    \"NbManches\":  {\"int\": 3},\r\n" +
                             "    \"bad\": " + GetParam().entry + ",\r\n" +
                             "    \"SoundVolume\": {\"float\": 0.25}\r\n  }\r\n}";
    write(text);
    engine::LogCapture log;
    Settings s(file);
    // The keys come back sorted by byte value, capitals first, and not in the order of the file,
    // which starts with "nameJWhite".
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"NbManches", "SoundVolume", "nameJWhite"}));
    EXPECT_EQ(s.getString("nameJWhite"), "Rija");
    EXPECT_EQ(s.getInt("NbManches"), 3);
    EXPECT_EQ(s.getFloat("SoundVolume"), 0.25f);
    bool named = false;
    // The level, the key and the reason must all be found in one line. Separate contains() calls
    // could be met by three different lines.
    for (const auto& line : log.lines())
        named |= line.level == engine::LogLevel::Error &&
                 line.text.find("\"bad\"") != std::string::npos &&
                 line.text.find(GetParam().why) != std::string::npos;
    EXPECT_TRUE(named) << "the log names the dropped key and why";

    ASSERT_TRUE(s.setAside());
    // One copy exists, and it is the one that setAside() names.
    EXPECT_EQ(damagedFiles(), std::vector<fs::path>{*s.setAside()});
    EXPECT_EQ(read(*s.setAside()), text) << "the copy is the file as it was, byte for byte";

    // The file now holds the good entries only, so the next start is quiet
    // and sets nothing more aside.
    log.clear();
    Settings next(file);
    EXPECT_EQ(next.keys(), s.keys());
    EXPECT_EQ(next.getInt("NbManches"), 3);
    EXPECT_FALSE(next.setAside());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(damagedFiles().size(), 1u);
}

// The numbers are picked for what a careless cast would make of them: 4294967296 is 2^32 and would
// become 0, 18446744073709551615 is 2^64 - 1 and would become -1, and -2147483649 is one below the
// smallest 32-bit value. 1e300 is far above the largest float, about 3.4e38. An entry must also be
// an object with exactly one known type in it, so "{}", a bare 7 and two types at once are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedEntries,
    ::testing::Values(
        EntryCase{"intHoldsText", "{\"int\": \"x\"}", "declared int but holds a string"},
        EntryCase{"intHoldsFraction", "{\"int\": 3.5}", "declared int but holds a float"},
        EntryCase{"intHoldsNull", "{\"int\": null}", "declared int but holds null"},
        EntryCase{"floatHoldsText", "{\"float\": \"0.5\"}", "declared float but holds a string"},
        EntryCase{"stringHoldsNumber", "{\"string\": 5}", "declared string but holds an integer"},
        EntryCase{"stringHoldsList", "{\"string\": [\"a\"]}", "declared string but holds an array"},
        EntryCase{"intAboveRange", "{\"int\": 4294967296}", "outside the 32-bit integer range"},
        EntryCase{"intWouldWrapToMinusOne", "{\"int\": 18446744073709551615}",
                  "outside the 32-bit integer range"},
        EntryCase{"intBelowRange", "{\"int\": -2147483649}", "outside the 32-bit integer range"},
        EntryCase{"floatBeyondRange", "{\"float\": 1e300}", "outside the float range"},
        EntryCase{"unknownType", "{\"bool\": true}", "unknown type \"bool\""},
        EntryCase{"bareValue", "7", "not a single typed value"},
        EntryCase{"twoTypes", "{\"int\": 1, \"string\": \"1\"}", "not a single typed value"},
        EntryCase{"noType", "{}", "not a single typed value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two entries are bad for different reasons, and each must be named. The copy holds the whole
// file, so one is enough for both.
TEST_F(SettingsTest, EveryDroppedEntryIsLogged) {
    write(
        "{\"format\":1,\"settings\":{\"a\":{\"int\":\"1\"},\"b\":{\"int\":2},"
        "\"c\":{\"float\":null}}}");
    engine::LogCapture log;
    Settings s(file);
    EXPECT_EQ(s.keys(), std::vector<std::string>{"b"});
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"a\""));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"c\""));
    EXPECT_EQ(damagedFiles().size(), 1u) << "one copy for the whole file";
}

// While the file size limit is low, every write fails part way, as on a full disk.
struct FullDisk {
    ::rlimit saved{};
    // The handler found at the start, put back by the destructor.
    void (*oldSignal)(int);
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error that the code under test can handle.
        oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::rlimit tiny = saved;
        // Only the soft limit is lowered, to 8 bytes. The hard limit stays as it was, because an
        // ordinary process that lowered it could not raise it again.
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // The limit and the signal handler belong to the whole process, so they are put back as soon
    // as the scope ends, before the tests go on to write files.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldSignal);
    }
};

TEST_F(SettingsTest, BadEntriesWithoutACopyAreNeverSavedOver) {
    const std::string text =
        "{\"format\":1,\"settings\":{\"a\":{\"int\":\"1\"},\"b\":{\"int\":2}}}";
    write(text);
    engine::LogCapture log;
    // Optional so that the object can be built while the disk is full and still be used after that
    // scope.
    std::optional<Settings> s;
    {
        FullDisk full;
        // Reading is not touched by the limit, so the good entry loads, but the copy that should
        // keep the bad one cannot be written.
        s.emplace(file);
    }
    EXPECT_EQ(s->getInt("b"), 2) << "the good entries are still read";
    EXPECT_FALSE(s->setAside());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot keep a copy"));
    s->setInt("b", 3);
    // The limit is lifted by now, so the write itself could succeed. The refusal comes from the
    // load, which dropped "a" without being able to keep a copy.
    EXPECT_FALSE(s->save()) << "saving would lose \"a\" for good";
    EXPECT_EQ(read(file), text);
    // Nothing but the original is in the folder: no partial copy and no temporary file.
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), file);
}

TEST_F(SettingsTest, AMistypedReadWithoutACopyLogsTheStoredValue) {
    write("{\"format\":1,\"settings\":{\"launch_count\":{\"string\":\"seven\"}}}");
    // The file is well formed, so opening it reports nothing. The mismatch is found by the read
    // below, when the disk is already full.
    Settings s(file);
    engine::LogCapture log;
    {
        FullDisk full;
        // The caller still gets its fallback. As no copy can be made, the log line is what
        // preserves the text "seven".
        EXPECT_EQ(s.getInt("launch_count", 1), 1);
    }
    EXPECT_FALSE(s.setAside());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"seven\""));
    EXPECT_TRUE(damagedFiles().empty()) << "no partial copy left behind";
}

// A well-formed entry read with a getter of another type: the caller gets its
// fallback, as always, but a stored value about to be overwritten is no longer
// lost without a word.
enum class Getter { Int, Float, String };
struct MismatchCase {
    const char* name;
    const char* entry;
    // The getter to call, of another type than the one the entry declares.
    Getter getter;
};
void PrintTo(const MismatchCase& c, std::ostream* os) {
    *os << c.name;
}
class StoredTypeMismatch : public SettingsTest,
                           public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(StoredTypeMismatch, IsReportedOnceAndTheFileCopied) {
    const std::string text = std::string("{\"format\":1,\"settings\":{\"launch_count\":") +
                             GetParam().entry + ",\"keep\":{\"int\":9}}}";
    write(text);
    engine::LogCapture log;
    Settings s(file);
    // A mismatch cannot be seen at load time, since the file does not say which type the program
    // will ask for.
    ASSERT_FALSE(s.setAside()) << "the file itself reads well";
    ASSERT_TRUE(log.lines().empty());
    // Reads the key with the wrong getter, once now and once more below. The fallback of -7 is
    // neither a stored value nor the default of 0, so a wrongly converted value would show.
    const auto readIt = [&] {
        switch (GetParam().getter) {
            case Getter::Int:
                EXPECT_EQ(s.getInt("launch_count", -7), -7);
                break;
            case Getter::Float:
                EXPECT_EQ(s.getFloat("launch_count", -7.0f), -7.0f);
                break;
            case Getter::String:
                EXPECT_EQ(s.getString("launch_count", "fallback"), "fallback");
                break;
        }
    };
    readIt();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"launch_count\""));
    // The read itself made the copy, so a getter can write to the disk and change setAside().
    ASSERT_TRUE(s.setAside());
    EXPECT_EQ(read(*s.setAside()), text);

    log.clear();
    readIt();
    EXPECT_TRUE(log.lines().empty()) << "reported once, not at every read";
    EXPECT_EQ(damagedFiles().size(), 1u);
    EXPECT_EQ(s.getInt("keep"), 9);

    // The usual caller then stores its own value; the old one survives in the copy.
    s.setInt("launch_count", 1);
    // Allowed because the copy exists; the text "5", for instance, may now be replaced by the
    // number 1 in the file.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(s.getInt("launch_count"), 1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(read(damagedFiles().at(0)), text);
}

// No conversion takes place, even where it would lose nothing: 2.0 is not read as an int, nor 1 as
// a float.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredTypeMismatch,
    ::testing::Values(MismatchCase{"textReadAsInt", "{\"string\":\"5\"}", Getter::Int},
                      MismatchCase{"floatReadAsInt", "{\"float\":2.0}", Getter::Int},
                      MismatchCase{"textReadAsFloat", "{\"string\":\"0.5\"}", Getter::Float},
                      MismatchCase{"intReadAsFloat", "{\"int\":1}", Getter::Float},
                      MismatchCase{"intReadAsText", "{\"int\":1}", Getter::String}),
    [](const auto& info) { return std::string(info.param.name); });

// A file from a newer version of the game: this version cannot know what it
// holds, so it neither reads nor replaces it.
class NewerFormat : public SettingsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NewerFormat, IsLeftUntouchedAndNeverSavedOver) {
    const std::string text = GetParam();
    write(text);
    engine::LogCapture log;
    Settings s(file);
    EXPECT_TRUE(s.keys().empty()) << "defaults in memory";
    // A newer file is not damaged, so it is neither moved nor copied, and the newer version finds
    // it where it was.
    EXPECT_FALSE(s.setAside());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "newer version"));

    s.setInt("a", 5);
    // Values can be set and read as usual; what is refused is writing them out.
    EXPECT_EQ(s.getInt("a"), 5) << "the game still runs on its in-memory settings";
    log.clear();
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "newer version"));
    // Reading the same file again does not lift the refusal.
    s.reload();
    EXPECT_FALSE(s.save());
    EXPECT_EQ(read(file), text);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path(), file) << "nothing written beside it either";

    // The refusal follows the file: once it is gone, saving works again.
    fs::remove(file);
    s.reload();
    s.setInt("a", 6);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getInt("a"), 6);
}

// A newer version run meanwhile (an upgrade while this one is still open, two
// installs sharing the folder) writes its file after this one loaded.
TEST_P(NewerFormat, OneWrittenAfterTheLoadIsNotSavedOverEither) {
    // The object loads either no file or one it understands, so nothing at load time warns of the
    // newer format. Only a look at the disk during save() can find it.
    for (const bool hadFile : {false, true}) {
        // Removes the newer file left by the round before, which would otherwise be seen at load
        // and make this the other test.
        fs::remove(file);
        if (hadFile) write("{\"format\":1,\"settings\":{\"a\":{\"int\":1}}}");
        Settings s(file);
        s.setInt("a", 5);
        write(GetParam());
        engine::LogCapture log;
        EXPECT_FALSE(s.save()) << hadFile;
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, "newer version")) << hadFile;
        EXPECT_EQ(read(file), GetParam()) << hadFile;
        for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), file) << hadFile;
        EXPECT_EQ(s.getInt("a"), 5) << "the game still runs on its in-memory settings";
    }
}

// The format is judged before the contents. In the first row "b" has a type that would be an
// unknown and dropped entry in format 1, and the second row has no "settings" at all, yet neither
// is treated as damage.
INSTANTIATE_TEST_SUITE_P(
    Settings, NewerFormat,
    ::testing::Values("{\"format\":2,\"settings\":{\"a\":{\"int\":1},\"b\":{\"bool\":true}}}",
                      "{\"format\":2,\"profiles\":[{\"name\":\"Soa\"}]}",  // another layout
                      "{\"format\":17,\"settings\":{}}"));

// A missing format is accepted as long as "settings" is there, whereas a format that is present
// but invalid makes the file damaged.
TEST_F(SettingsTest, AFileWithoutAFormatReadsAsTheCurrentOne) {
    write("{\"settings\":{\"a\":{\"int\":1}}}");
    Settings s(file);
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_FALSE(s.setAside());
    EXPECT_TRUE(s.save());
}

// Counters stop at the largest value instead of wrapping to the most negative.
struct IncrementCase {
    // No value means that the key is absent, which counts as 0.
    std::optional<std::int32_t> stored;
    std::int32_t expected;
};
void PrintTo(const IncrementCase& c, std::ostream* os) {
    *os << (c.stored ? std::to_string(*c.stored) : "absent");
}
class Increment : public SettingsTest, public ::testing::WithParamInterface<IncrementCase> {};

TEST_P(Increment, AddsOneAndSaturates) {
    Settings s(file);
    if (GetParam().stored) s.setInt("launch_count", *GetParam().stored);
    // The new value is both returned and stored, so a caller need not read it back.
    EXPECT_EQ(s.increment("launch_count"), GetParam().expected);
    EXPECT_EQ(s.getInt("launch_count"), GetParam().expected);
}

// At INT32_MAX the result equals the stored value: adding 1 would overflow, which is undefined for
// a signed integer. The other end needs no guard, as INT32_MIN goes up to INT32_MIN + 1.
INSTANTIATE_TEST_SUITE_P(Settings, Increment,
                         ::testing::Values(IncrementCase{std::nullopt, 1}, IncrementCase{0, 1},
                                           IncrementCase{41, 42}, IncrementCase{-10, -9},
                                           IncrementCase{INT32_MIN, INT32_MIN + 1},
                                           IncrementCase{INT32_MAX - 1, INT32_MAX},
                                           IncrementCase{INT32_MAX, INT32_MAX}));

TEST_F(SettingsTest, ASaturatedCounterStaysAtItsLimitAcrossRuns) {
    {
        Settings s(file);
        // One below the limit, so the first run reaches it and the next two must stay there, each
        // loading the value afresh from the file.
        s.setInt("runs", INT32_MAX - 1);
        ASSERT_TRUE(s.save());
    }
    for (int run = 0; run < 3; ++run) {
        Settings s(file);
        s.increment("runs");
        ASSERT_TRUE(s.save());
    }
    EXPECT_EQ(Settings(file).getInt("runs"), INT32_MAX);
}

TEST_F(SettingsTest, IncrementOverATextEntryReportsItFirst) {
    write("{\"format\":1,\"settings\":{\"runs\":{\"string\":\"12\"}}}");
    engine::LogCapture log;
    Settings s(file);
    // The text "12" is not turned into a number. The count starts from 0 and gives 1, and the old
    // text survives in the copy made by the mismatched read.
    EXPECT_EQ(s.increment("runs"), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"runs\""));
    EXPECT_TRUE(s.setAside());
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsTheOldFile) {
    Settings s(file);
    s.setInt("a", 1);
    ASSERT_TRUE(s.save());
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
            << "a good save leaves no temporary file: " << e.path();

    // A file size limit makes the write fail part way, as a full disk would
    // (and does so even for root, unlike a read-only folder).
    ::rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ::rlimit tiny = saved;
    tiny.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    s.setInt("a", 2);
    engine::LogCapture log;
    // The result is checked after the limit is lifted, because a failure message going to a log
    // file would itself run into the 8 bytes.
    const bool savedWithLimit = s.save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(savedWithLimit);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Settings"));
    // The save fails on its temporary file, before the real name is touched, so a new object still
    // reads 1.
    EXPECT_EQ(Settings(file).getInt("a"), 1) << "the old file is untouched";
    EXPECT_EQ(s.getInt("a"), 2) << "the unsaved value is still there to retry";
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
            << "a failed save removes its temporary file: " << e.path();
    // Saves again without setting the value again: a failed save keeps the changes in memory.
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getInt("a"), 2);
}

TEST_F(SettingsTest, ConcurrentSavesOfOneFileEachSucceedAndLeaveAWholeFile) {
    // Two holders of the same file (the game and a worker) saving at once
    // must not share a temporary file.
    constexpr int kSaves = 200;
    std::atomic<int> failures{0};
    // Both holders read the file before either saves, so the file left at the
    // end is one holder's whole save: one key, never a mix.
    Settings first(file), second(file);
    auto saver = [&](Settings& s, const char* key) {
        for (int i = 0; i < kSaves; ++i) {
            // The length goes from 0 to 1960 characters and starts over every 50 saves, so long
            // and short files alternate and a leftover tail from a longer one would break the
            // JSON.
            s.setString(key, std::string(static_cast<std::size_t>(i % 50) * 40, 'x'));
            // Counted in an atomic, as both threads may add to it at once, and checked after the
            // joins.
            if (!s.save()) ++failures;
        }
    };
    // std::thread copies its arguments, so std::ref is needed to hand over the two objects
    // themselves. Each thread uses its own Settings; what they share is the file.
    std::thread a(saver, std::ref(first), "a"), b(saver, std::ref(second), "b");
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    Settings after(file);
    EXPECT_FALSE(after.setAside()) << "the file is one whole save";
    EXPECT_EQ(after.keys().size(), 1u);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SettingsTest, InstanceCanBePointedAtATestFile) {
    // Returns the shared object itself, so the rest of the program, which goes through instance(),
    // sees the same values as the test.
    Settings& s = Settings::useFile(file);
    s.setString("MainPlayer", "Soa");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(&Settings::instance(), &s);
    EXPECT_EQ(Settings::useFile(file).getString("MainPlayer"), "Soa");
}

// Folder precedence: option, then QUILLON_*_DIR, then XDG, then HOME.
struct FolderCase {
    const char* name;
    // Null in this and the next three fields means not given: no option, or a variable that is not
    // set.
    const char* option;
    const char* override;
    const char* xdg;
    const char* home;
    // The option and the override are taken as they stand, while "quillon" is added below the XDG
    // folder and ".config/quillon" below the home folder.
    const char* expectedConfig;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

// The environment and the folder option belong to the whole process, so the fixture saves the
// variables first and puts everything back after each case.
class Folders : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        // Variables that are not set leave no entry, which is how TearDown knows not to recreate
        // them.
        for (const char* v : {"QUILLON_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"})
            if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
    }
    void TearDown() override {
        // All are removed first and then the saved ones set again, so a variable that did not
        // exist before the test does not exist after it.
        for (const char* v : {"QUILLON_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"}) ::unsetenv(v);
        for (auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
        // An empty path clears the option. Left in place, it would win over the environment in
        // later tests.
        engine::StorageFolders::setConfigDir({});
    }
    // Null removes the variable instead of setting it to an empty string, which getenv would still
    // report as set.
    static void set(const char* var, const char* value) {
        if (value)
            ::setenv(var, value, 1);
        else
            ::unsetenv(var);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(Folders, FollowPrecedence) {
    const auto& c = GetParam();
    set("QUILLON_CONFIG_DIR", c.override);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    engine::StorageFolders::setConfigDir(c.option ? c.option : "");
    EXPECT_EQ(engine::StorageFolders::configDir(), fs::path(c.expectedConfig));
}

// Each row drops the source that won in the row before, so the next in line must take over. The
// relative "rel" is passed over as if it were not set, and the home folder is used, with the same
// result as the last row.
INSTANTIATE_TEST_SUITE_P(
    Settings, Folders,
    ::testing::Values(FolderCase{"option", "/opt/cfg", "/env/cfg", "/xdg", "/home/u", "/opt/cfg"},
                      FolderCase{"environment", nullptr, "/env/cfg", "/xdg", "/home/u", "/env/cfg"},
                      FolderCase{"xdg", nullptr, nullptr, "/xdg", "/home/u", "/xdg/quillon"},
                      FolderCase{"relativeXdgIgnored", nullptr, nullptr, "rel", "/home/u",
                                 "/home/u/.config/quillon"},
                      FolderCase{"home", nullptr, nullptr, nullptr, "/home/u",
                                 "/home/u/.config/quillon"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StorageFoldersData, DataFolderFollowsItsOwnVariables) {
    const char* savedData = std::getenv("QUILLON_DATA_DIR");
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv or unsetenv may invalidate what getenv returned. The pointers
    // themselves serve afterwards just to tell whether a variable was set.
    const std::string data = savedData ? savedData : "", xdg = savedXdg ? savedXdg : "";
    ::setenv("QUILLON_DATA_DIR", "/env/data", 1);
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(engine::StorageFolders::dataDir(), fs::path("/env/data"));
    // The option set from code wins over the variable, as it does for the config folder, and
    // clearing it with an empty path lets the environment decide again.
    engine::StorageFolders::setDataDir("/opt/data");
    EXPECT_EQ(engine::StorageFolders::dataDir(), fs::path("/opt/data"));
    engine::StorageFolders::setDataDir({});
    ::unsetenv("QUILLON_DATA_DIR");
    EXPECT_EQ(engine::StorageFolders::dataDir(), fs::path("/xdg/quillon"));
    EXPECT_EQ(engine::StorageFolders::configDir().string().find("/xdg"), std::string::npos)
        << "the config folder does not follow the data variables";
    // Puts each variable back, or removes it if it was not set before, so that later tests see the
    // environment unchanged.
    savedData ? ::setenv("QUILLON_DATA_DIR", data.c_str(), 1) : ::unsetenv("QUILLON_DATA_DIR");
    savedXdg ? ::setenv("XDG_DATA_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
