#pragma once
// A fresh localization state per test: empty table, no language, settings in
// a file of the test's own, and an assets folder of its own for the tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/Settings.h"
#include "localization/TextLocalization.h"

inline std::filesystem::path testScratchDir(const char* what) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() /
           ("quillon-loc-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" + name);
}

class LocFixture {
public:
    LocFixture() : assets_(testScratchDir("assets")), settingsFile_(assets_ / "settings.json") {
        std::filesystem::remove_all(assets_);
        std::filesystem::create_directories(assets_ / "localization");
        engine::Resources::setRoot(assets_);
        engine::Settings::useFile(settingsFile_);
        TextLocalization::Reset();
    }
    ~LocFixture() {
        TextLocalization::Reset();
        engine::Resources::setRoot(QUILLON_TEST_ASSETS);
        std::filesystem::remove_all(assets_);
    }

    // Writes a file below the test's assets folder.
    void writeAsset(const std::string& name, const std::string& bytes) {
        const auto p = assets_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The list file naming the given tables, then the tables.
    void writeTables(const std::vector<std::pair<std::string, std::string>>& tables) {
        std::string list;
        for (const auto& [name, text] : tables) {
            list += name + "\n";
            if (!text.empty()) writeAsset(name, text);
        }
        writeAsset(std::string(TextLocalizationFiles::kResourceName) + ".txt", list);
    }

    engine::Settings& settings() { return engine::Settings::instance(); }
    // What another run of the game would read.
    std::string savedString(const std::string& key) {
        return engine::Settings(settingsFile_).getString(key);
    }

    engine::LogCapture log;

private:
    std::filesystem::path assets_;
    std::filesystem::path settingsFile_;
};

// Counts the lines logged at that level with exactly that text.
inline int countLogged(const engine::LogCapture& log, engine::LogLevel level,
                       const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == level && l.text == text;
    return n;
}
