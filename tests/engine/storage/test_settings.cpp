#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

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
        Settings s(file);
        s.setString("nameJWhite", "Rija \"the\" ñy\n");
        s.setString("empty", "");
        s.setInt("NbManches", 3);
        s.setInt("min", INT32_MIN);
        s.setInt("max", INT32_MAX);
        s.setFloat("SoundVolume", 0.1f);
        s.setFloat("whole", 2.0f);  // stays a float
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
    EXPECT_EQ(again.getInt("whole", -1), -1) << "a float is not read as an integer";
    EXPECT_EQ(again.getFloat("tiny"), 1e-38f);
    EXPECT_FALSE(again.setAside());
}

TEST_F(SettingsTest, KeysWithOddCharactersSaveWithoutThrowing) {
    {
        Settings s(file);
        s.setString("a/b c.d\\\"e", "x");
        s.setString(std::string("nul\0key", 7), "y");
        s.setInt("ok", 1);
        s.setString("bad\xff", "value\xfe");  // not UTF-8: JSON cannot carry it as is
        engine::LogCapture log;
        bool saved = false;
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
    Settings s(file);
    s.setInt("isOnline", 1);
    EXPECT_EQ(s.getString("isOnline", "none"), "none");
    EXPECT_EQ(s.getFloat("isOnline", 0.5f), 0.5f);
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getString("absent"), "");
    s.setString("isOnline", "yes");  // a write may change the type
    EXPECT_EQ(s.getString("isOnline"), "yes");
    EXPECT_EQ(s.getInt("isOnline", 7), 7);
}

TEST_F(SettingsTest, DeleteAndUnsavedChanges) {
    Settings s(file);
    s.setInt("a", 1);
    s.setInt("b", 2);
    ASSERT_TRUE(s.save());
    s.deleteKey("a");
    EXPECT_FALSE(s.hasKey("a"));
    s.deleteKey("never there");
    s.setInt("c", 3);
    EXPECT_TRUE(Settings(file).hasKey("a")) << "nothing reaches the disk before save()";
    EXPECT_FALSE(Settings(file).hasKey("c"));
    s.reload();
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"a", "b"}));
    s.deleteAll();
    EXPECT_TRUE(s.keys().empty());
    ASSERT_TRUE(s.save());
    EXPECT_TRUE(Settings(file).keys().empty());
}

TEST_F(SettingsTest, MissingFileStartsEmptyWithoutComplaint) {
    engine::LogCapture log;
    Settings s(dir / "sub" / "settings.json");
    EXPECT_TRUE(s.keys().empty());
    EXPECT_TRUE(log.lines().empty());
    s.setInt("x", 1);
    EXPECT_TRUE(s.save()) << "creates the folder";
    EXPECT_EQ(Settings(dir / "sub" / "settings.json").getInt("x"), 1);
}

// Damaged files are set aside whole and the settings start empty.
class DamagedFiles : public SettingsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedFiles, AreSetAsideAndDefaultsUsed) {
    write(GetParam());
    engine::LogCapture log;
    Settings s(file);
    EXPECT_TRUE(s.keys().empty()) << "never half-read";
    ASSERT_TRUE(s.setAside());
    EXPECT_FALSE(fs::exists(file));
    auto damaged = damagedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    std::ostringstream kept;
    kept << std::ifstream(damaged[0], std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), GetParam()) << "the damaged file is kept as it was";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "settings.json"));

    s.setInt("launch_count", 1);
    ASSERT_TRUE(s.save());
    Settings fresh(file);
    EXPECT_EQ(fresh.getInt("launch_count"), 1);
    EXPECT_FALSE(fresh.setAside());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedFiles,
    ::testing::Values(
        "", "garbage \x01\x02", "{\"format\":1,\"settings\":{\"a\":{\"int\":1}",  // cut short
        "[1,2,3]", "{\"format\":1}",                                              // no settings
        "{\"format\":1,\"settings\":{\"a\":{\"int\":1},\"b\":{\"int\":\"x\"}}}",  // bad value
        "{\"format\":1,\"settings\":{\"a\":{\"int\":4294967296}}}",               // out of range
        "{\"format\":1,\"settings\":{\"a\":{\"int\":18446744073709551615}}}",  // would wrap to -1
        "{\"format\":1,\"settings\":{\"a\":{\"float\":1e300}}}",               // beyond a float
        "{\"format\":1,\"settings\":{\"a\":{\"bool\":true}}}",                 // unknown type
        "{\"format\":1,\"settings\":{\"a\":7}}"));                             // bare value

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
    const bool savedWithLimit = s.save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(savedWithLimit);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Settings"));
    EXPECT_EQ(Settings(file).getInt("a"), 1) << "the old file is untouched";
    EXPECT_EQ(s.getInt("a"), 2) << "the unsaved value is still there to retry";
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
            << "a failed save removes its temporary file: " << e.path();
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getInt("a"), 2);
}

TEST_F(SettingsTest, ConcurrentSavesOfOneFileEachSucceedAndLeaveAWholeFile) {
    // Two holders of the same file (the game and a worker) saving at once
    // must not share a temporary file.
    constexpr int kSaves = 200;
    std::atomic<int> failures{0};
    auto saver = [&](const char* key) {
        Settings s(file);
        for (int i = 0; i < kSaves; ++i) {
            s.setString(key, std::string(static_cast<std::size_t>(i % 50) * 40, 'x'));
            if (!s.save()) ++failures;
        }
    };
    std::thread a(saver, "a"), b(saver, "b");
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
    Settings& s = Settings::useFile(file);
    s.setString("MainPlayer", "Soa");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(&Settings::instance(), &s);
    EXPECT_EQ(Settings::useFile(file).getString("MainPlayer"), "Soa");
}

// Folder precedence: option, then QUILLON_*_DIR, then XDG, then HOME.
struct FolderCase {
    const char* name;
    const char* option;
    const char* override;
    const char* xdg;
    const char* home;
    const char* expectedConfig;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class Folders : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        for (const char* v : {"QUILLON_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"})
            if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
    }
    void TearDown() override {
        for (const char* v : {"QUILLON_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"}) ::unsetenv(v);
        for (auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
        engine::StorageFolders::setConfigDir({});
    }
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
    const std::string data = savedData ? savedData : "", xdg = savedXdg ? savedXdg : "";
    ::setenv("QUILLON_DATA_DIR", "/env/data", 1);
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(engine::StorageFolders::dataDir(), fs::path("/env/data"));
    engine::StorageFolders::setDataDir("/opt/data");
    EXPECT_EQ(engine::StorageFolders::dataDir(), fs::path("/opt/data"));
    engine::StorageFolders::setDataDir({});
    ::unsetenv("QUILLON_DATA_DIR");
    EXPECT_EQ(engine::StorageFolders::dataDir(), fs::path("/xdg/quillon"));
    EXPECT_EQ(engine::StorageFolders::configDir().string().find("/xdg"), std::string::npos)
        << "the config folder does not follow the data variables";
    savedData ? ::setenv("QUILLON_DATA_DIR", data.c_str(), 1) : ::unsetenv("QUILLON_DATA_DIR");
    savedXdg ? ::setenv("XDG_DATA_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
