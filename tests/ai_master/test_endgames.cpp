// The endgame tables against a plain exhaustive search, and their file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "ai/master/MasterEndgames.h"
#include "ai/master/MasterExhaustive.h"
#include "engine/core/Log.h"
#include "engine/storage/StorageFolders.h"
#include "tests/ai_master/MasterFixtures.h"

namespace {

TEST(MasterEndgames, AgreeWithAnExhaustiveSearchOnRandomPositions) {
    constexpr int kHorizon = 7;
    const MasterEndgames& tables = builtEndgames();
    MasterExhaustive exhaustive;
    std::mt19937 rng(17);
    std::map<std::string, int> seen;
    for (int i = 0; i < 500; ++i) {
        const MasterPosition p = randomEndgame(2 + i % 3, rng);
        const std::optional<EndgameValue> table = tables.probe(p);
        ASSERT_TRUE(table.has_value());
        const std::optional<EndgameValue> found = exhaustive.solve(p, kHorizon);
        const bool withinHorizon =
            table->kind != EndgameValue::Kind::Draw && table->distance <= kHorizon;
        if (withinHorizon) {
            ASSERT_TRUE(found.has_value()) << "position " << i;
            EXPECT_EQ(*found, *table) << "position " << i;
        } else {
            EXPECT_FALSE(found.has_value()) << "position " << i;
        }
        const char* kind = table->kind == EndgameValue::Kind::Win    ? "win"
                           : table->kind == EndgameValue::Kind::Loss ? "loss"
                                                                     : "draw";
        ++seen[std::string(kind) + (withinHorizon ? " near" : " far")];
    }
    // The sample holds every kind, near and beyond the horizon (draws are all "far").
    for (const char* k : {"win near", "win far", "loss near", "loss far", "draw far"})
        EXPECT_GT(seen[k], 5) << k;
}

// A win needs a turn into a loss of the other side one turn shorter, a loss
// has every turn lead to a win of the other side, the longest one turn
// shorter; over every position of a small class.
TEST(MasterEndgames, EveryValueFollowsFromTheValuesOneTurnLater) {
    const MasterEndgames& tables = builtEndgames();
    std::mt19937 rng(23);
    for (int i = 0; i < 3000; ++i) {
        const MasterPosition p = randomEndgame(2 + i % 3, rng);
        const EndgameValue v = *tables.probe(p);
        int bestWin = 1 << 20, worstLoss = -1, turns = 0;
        bool draw = false;
        MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
            ++turns;
            // The other side has no pawns left, so this turn wins at once. The tables are not
            // asked, as they hold no one-sided positions, and no later turn can beat a distance of
            // 1.
            if (!after.mine()) {
                bestWin = 1;
                return;
            }
            const EndgameValue c = *tables.probe(after);
            if (c.kind == EndgameValue::Kind::Loss) bestWin = std::min(bestWin, c.distance + 1);
            if (c.kind == EndgameValue::Kind::Win) worstLoss = std::max(worstLoss, c.distance + 1);
            if (c.kind == EndgameValue::Kind::Draw) draw = true;
        });
        // Stays as constructed when no turn wins and some turn draws, so a default EndgameValue
        // has to equal what probe gives for a draw, distance included.
        EndgameValue expected;
        if (turns == 0)
            expected = {EndgameValue::Kind::Loss, 0};
        else if (bestWin < (1 << 20))
            expected = {EndgameValue::Kind::Win, bestWin};
        else if (!draw)
            expected = {EndgameValue::Kind::Loss, worstLoss};
        ASSERT_EQ(v, expected) << "position " << i;
    }
}

// The value a position must have given the values one turn later (a win
// needs a turn into a loss one turn shorter, a loss has every turn lead to a
// win, the longest one turn shorter); nothing when a value is missing.
std::optional<EndgameValue> valueFromChildren(const MasterEndgames& tables,
                                              const MasterPosition& p) {
    int bestWin = 1 << 20, worstLoss = -1, turns = 0;
    bool draw = false, missing = false;
    MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
        ++turns;
        if (!after.mine()) {
            bestWin = 1;
            return;
        }
        const std::optional<EndgameValue> c = tables.probe(after);
        if (!c) {
            missing = true;
            return;
        }
        if (c->kind == EndgameValue::Kind::Loss) bestWin = std::min(bestWin, c->distance + 1);
        if (c->kind == EndgameValue::Kind::Win) worstLoss = std::max(worstLoss, c->distance + 1);
        if (c->kind == EndgameValue::Kind::Draw) draw = true;
    });
    if (missing) return std::nullopt;
    if (turns == 0) return EndgameValue{EndgameValue::Kind::Loss, 0};
    if (bestWin < (1 << 20)) return EndgameValue{EndgameValue::Kind::Win, bestWin};
    if (!draw) return EndgameValue{EndgameValue::Kind::Loss, worstLoss};
    return EndgameValue{};
}

// The 5-pawn build, bounded: the classes of one pawn against four (a third
// of the 5-pawn entries, which quiet moves never leave) on two threads, from
// the 4-pawn tables. Its values against the exhaustive search and against
// the values one turn later on a sample; the entries of 4 pawns are those of
// the 4-pawn tables. The full tables are held against the search in
// quillon-bench-master endgames-check.
TEST(MasterEndgames, FivePawnsAgreeWithAnExhaustiveSearchOnASample) {
    constexpr int kHorizon = 5;
    const MasterEndgames& four = builtEndgames();
    MasterEndgames five(5);
    std::vector<std::string> progress;
    ASSERT_TRUE(five.build([&](const std::string& line) { progress.push_back(line); },
                           {2, &four, nullptr, true}));
    EXPECT_EQ(five.pawns(), 5);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "building the tables of 5 pawns (4 of 4)");

    MasterExhaustive exhaustive;
    std::mt19937 rng(55);
    std::map<std::string, int> seen;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE("position " + std::to_string(i));
        const MasterPosition p = randomPlacement(i % 2 ? 1 : 4, i % 2 ? 4 : 1, 1, 0, rng);
        const std::optional<EndgameValue> table = five.probe(p);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(valueFromChildren(five, p), table);
        const std::optional<EndgameValue> found = exhaustive.solve(p, kHorizon);
        const bool withinHorizon =
            table->kind != EndgameValue::Kind::Draw && table->distance <= kHorizon;
        if (withinHorizon) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, *table);
        } else {
            EXPECT_FALSE(found.has_value());
        }
        const char* kind = table->kind == EndgameValue::Kind::Win    ? "win"
                           : table->kind == EndgameValue::Kind::Loss ? "loss"
                                                                     : "draw";
        ++seen[std::string(kind) + (withinHorizon ? " near" : " far")];
        const MasterPosition smaller = randomEndgame(2 + i % 3, rng);
        EXPECT_EQ(five.probe(smaller), four.probe(smaller));
    }
    for (const char* k : {"win near", "win far", "loss near", "loss far", "draw far"})
        EXPECT_GT(seen[k], 5) << k;
    // Two against three was not built: nothing rather than a wrong value.
    EXPECT_FALSE(five.probe(randomPlacement(2, 3, 1, 0, rng)).has_value());
    EXPECT_FALSE(five.probe(randomPlacement(3, 2, 1, 0, rng)).has_value());
    EXPECT_FALSE(five.probe(randomPlacement(3, 3, 1, 0, rng)).has_value());
}

TEST(MasterEndgames, ACancelledBuildKeepsNothing) {
    std::atomic<bool> cancel{true};
    MasterEndgames five(5);
    EXPECT_FALSE(five.build({}, {2, &builtEndgames(), &cancel, true}));
    EXPECT_FALSE(five.ready());
    std::mt19937 rng(3);
    EXPECT_FALSE(five.probe(randomEndgame(3, rng)).has_value());
}

TEST(MasterEndgames, AnswerNothingOutsideTheirPositions) {
    const MasterEndgames& tables = builtEndgames();
    std::mt19937 rng(2);
    EXPECT_FALSE(tables.probe(randomPlacement(3, 2, 1, 0, rng)).has_value());  // 5 pawns
    EXPECT_FALSE(MasterEndgames(5).probe(randomPlacement(3, 2, 1, 0, rng)).has_value());
    EXPECT_FALSE(tables.probe(randomPlacement(2, 0, 1, 0, rng)).has_value());  // one side only
    MasterPosition vela = randomPlacement(2, 2, 1, 1, rng);
    EXPECT_FALSE(tables.probe(vela).has_value());
    vela.vela = 0;
    EXPECT_TRUE(tables.probe(vela).has_value());
    EXPECT_FALSE(MasterEndgames().probe(vela).has_value());  // not built
}

// Each test starts with a good table file in a folder of its own, named after the test, which the
// destructor removes even after a failed assertion.
class EndgameFile : public ::testing::Test {
public:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("quillon-master-endgames-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / MasterEndgames::kFileName;
    engine::LogCapture log;

    EndgameFile() { std::filesystem::create_directories(dir); }
    // Saved here and not in the constructor, because ASSERT_TRUE returns from the function and a
    // constructor cannot use it.
    void SetUp() override { ASSERT_TRUE(builtEndgames().save(file)); }
    ~EndgameFile() override { std::filesystem::remove_all(dir); }

    // Opening for both reading and writing keeps the rest of the file, so one byte changes and the
    // length stays. The stream closes on return, before the file is loaded.
    void patch(std::streamoff at, char value) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        f.put(value);
    }
};

TEST_F(EndgameFile, ReadsBackWhatWasSaved) {
    MasterEndgames read;
    ASSERT_EQ(read.load(file), MasterEndgames::LoadResult::Loaded);
    // The 4-pawn file is not the 5-pawn tables'.
    std::string why;
    EXPECT_EQ(MasterEndgames(5).load(file, &why), MasterEndgames::LoadResult::Damaged);
    EXPECT_EQ(why, "of another version or not tables at all");
    std::mt19937 rng(8);
    for (int i = 0; i < 200; ++i) {
        const MasterPosition p = randomEndgame(2 + i % 3, rng);
        EXPECT_EQ(read.probe(p), builtEndgames().probe(p));
    }
}

TEST_F(EndgameFile, RefusesADamagedFileAndBuildsItAgain) {
    const auto size = std::filesystem::file_size(file);
    struct Damage {
        const char* what;
        std::function<void(EndgameFile&)> apply;
    };
    // The empty file must stay last, as the steps after the loop start from it.
    const Damage damages[] = {
        {"a changed value", [&](EndgameFile& f) { f.patch(std::streamoff(size - 100), 77); }},
        {"another version", [](EndgameFile& f) { f.patch(8, 99); }},
        {"a wrong tag", [](EndgameFile& f) { f.patch(0, 'X'); }},
        {"a cut file", [&](EndgameFile& f) { std::filesystem::resize_file(f.file, size - 1000); }},
        {"an empty file", [](EndgameFile& f) { std::filesystem::resize_file(f.file, 0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Saved afresh so that damages do not add up and each one is refused on its own.
        ASSERT_TRUE(builtEndgames().save(file));
        d.apply(*this);
        MasterEndgames read;
        EXPECT_EQ(read.load(file), MasterEndgames::LoadResult::Damaged);
        EXPECT_FALSE(read.ready());
    }
    // The last damage, an empty file, is refused with a log line and replaced.
    MasterEndgames read;
    read.loadOrBuild(file);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "damaged"));
    EXPECT_TRUE(read.ready());
    MasterEndgames again;
    // A second object reads the file, which shows that the rebuilt tables reached the disk and not
    // just memory.
    EXPECT_EQ(again.load(file), MasterEndgames::LoadResult::Loaded);
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

TEST_F(EndgameFile, AMissingFileIsBuiltWithProgressLines) {
    // Takes away the file SetUp saved; a missing file must lead to a build without the warning for
    // a damaged one.
    std::filesystem::remove(file);
    MasterEndgames t;
    std::vector<std::string> progress;
    t.loadOrBuild(file, [&](const std::string& line) { progress.push_back(line); });
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "damaged"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "built in"));
    MasterEndgames read;
    EXPECT_EQ(read.load(file), MasterEndgames::LoadResult::Loaded);
}

// A data folder removed while the tables are built (a run's temporary
// folder, taken away when it is done) is not made again to hold them.
TEST_F(EndgameFile, AFolderRemovedWhileTheyAreBuiltIsNotMadeAgain) {
    std::filesystem::remove(file);
    MasterEndgames t;
    t.loadOrBuild(file, [&](const std::string&) { std::filesystem::remove_all(dir); });
    EXPECT_TRUE(t.ready());
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "kept in memory"));
}

}  // namespace

namespace {

// The shared tables are read or built on a thread of their own, into the
// data folder, once per run: the 4-pawn tables first, served while the
// 5-pawn ones are built (here the one-against-four classes only, which are
// kept in memory and not written), then those.
TEST(MasterEndgamesShared, AreBuiltOnceIntoTheDataFolderOnFirstUse) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("quillon-master-shared-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    engine::StorageFolders::setDataDir(dir);
    engine::LogCapture log;
    MasterEndgames::setSharedLimit(5, 2, true);
    const MasterEndgames& four = MasterEndgames::sharedWait(4);
    EXPECT_TRUE(four.ready());
    EXPECT_TRUE(std::filesystem::exists(dir / MasterEndgames::kFileName));
    const MasterEndgames& five = MasterEndgames::sharedWait(5);
    EXPECT_EQ(five.pawns(), 5);
    EXPECT_EQ(MasterEndgames::shared(), &five);
    std::mt19937 rng(4);
    EXPECT_TRUE(five.probe(randomPlacement(1, 4, 1, 0, rng)).has_value());
    const std::vector<engine::LogCapture::Line> lines = log.lines();
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const engine::LogCapture::Line& l) {
                                return l.text.find(text) != std::string::npos;
                            }) -
               lines.begin();
    };
    const long built4 = at("Master endgame tables: 4 pawns built in");
    const long start5 = at("Master endgame tables: building the tables of 5 pawns");
    const long inUse = at("Master endgame tables: the tables of 5 pawns are in use");
    EXPECT_LT(at("Master endgame tables: building the tables of 2 pawns"), built4);
    EXPECT_LT(built4, start5);
    EXPECT_LT(start5, at("5 pawns: 100 % of the positions looked at"));
    EXPECT_LT(start5, inUse);
    EXPECT_LT(inUse, long(lines.size()));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "are not written"));
    EXPECT_FALSE(std::filesystem::exists(dir / MasterEndgames::kFileName5));
    MasterEndgames read;
    EXPECT_EQ(read.load(dir / MasterEndgames::kFileName), MasterEndgames::LoadResult::Loaded);
    engine::StorageFolders::setDataDir({});
    std::filesystem::remove_all(dir);
}

}  // namespace
