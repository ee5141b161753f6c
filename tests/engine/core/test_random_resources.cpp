/*
 * Checks a seeded random generator and the reading of text assets from a root folder. The random
 * tests compare whole runs of draws, so they rely on the generator's state advancing with each
 * call. The resource tests share a fixture that builds a small asset tree in the temp folder and
 * points the static resource root at it. They then ask for text by name and work out the root from
 * an argument, an environment variable or the executable's path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {

TEST(Random, SameSeedSameSequence) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.value();
        EXPECT_EQ(x, b.value());
        // The non-short-circuit |= makes c draw on each pass, so all three generators stay at the
        // same position.
        differs |= x != c.value();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, ValuesStayInTheirRanges) {
    engine::Random r(7);
    std::set<int> seen, seenInclusive;
    for (int i = 0; i < 2000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float f = r.range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
        seen.insert(r.range(3, 7));
        seenInclusive.insert(r.rangeInclusive(-1, 1));
    }
    // 2000 draws make it all but certain that each possible value turns up, so set equality checks
    // both bounds: range leaves out 7, rangeInclusive keeps 1.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(seenInclusive, (std::set<int>{-1, 0, 1}));
    EXPECT_EQ(r.range(5, 5), 5) << "empty range";
    // Reversed bounds yield the first argument, as an empty range does.
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.rangeInclusive(4, 4), 4);
}

struct ResourcesTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("quillon-assets-" + std::to_string(::getpid()));
    // Read when the fixture is constructed, before SetUp replaces the root, so TearDown can put
    // the old one back for later tests.
    fs::path saved = engine::Resources::root();
    void SetUp() override {
        fs::create_directories(root / "localization");
        std::ofstream(root / "version.txt") << "1.2.3";
        std::ofstream(root / "localization" / "fr.csv") << "KEY,fr\n";
        // This file does exist under the root, so a name that reaches it through ".." must be
        // refused for its form, not for a missing file.
        std::ofstream(root / "localization" / "outside.txt") << "secret";
        engine::Resources::setRoot(root);
    }
    void TearDown() override {
        fs::remove_all(root);
        engine::Resources::setRoot(saved);
    }
};

TEST_F(ResourcesTest, NamedTextIsReadOrAbsent) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"version", "1.2.3"},  // extension optional
        {"version.txt", "1.2.3"},
        {"localization/fr.csv", "KEY,fr\n"},
        {"missing", std::nullopt},
        {"localization", std::nullopt},                    // a folder is not a resource
        {"localization/../../outside.txt", std::nullopt},  // never leaves the root
        {"localization/../localization/outside.txt", std::nullopt},
        {"/etc/hostname", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::Resources::text(c.name), c.expected) << c.name;
}

TEST_F(ResourcesTest, RootFromTheOptionThenTheEnvironment) {
    EXPECT_EQ(engine::Resources::locateRoot(root), root);
    ::setenv("QUILLON_ASSETS", root.c_str(), 1);
    EXPECT_EQ(engine::Resources::locateRoot(), root);
    ::unsetenv("QUILLON_ASSETS");
    const fs::path exeDir = root / "bin";
    fs::create_directories(exeDir);
    fs::create_directories(root / "assets");
    // The executable sits in root/bin, so the folder found is beside its parent directory, at
    // root/assets.
    EXPECT_EQ(engine::Resources::locateRoot({}, exeDir / "quillon"), root / "assets")
        << "an assets folder above the executable";
}

}  // namespace
