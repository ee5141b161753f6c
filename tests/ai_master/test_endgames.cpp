// The endgame tables against a plain exhaustive search, and their file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <unordered_map>

#include "ai/master/MasterEndgames.h"
#include "engine/core/Log.h"
#include "engine/storage/StorageFolders.h"
#include "tests/ai_master/MasterFixtures.h"

namespace {

// The value of `p` if the game ends within `horizon` turns under best play,
// found by trying every turn (the sole shortcut is remembering positions
// already solved at the same horizon): a win when some turn leads to a loss
// of the other side, a loss when every turn leads to its win; nothing when
// the end lies further or never comes.
class Exhaustive {
public:
    // Recurses one turn deeper with horizon - 1, so it ends even when positions repeat. Values are
    // seen from the side to move: a child's loss at distance 2 becomes a win at 3 here, and a
    // child's win at 4 becomes a loss at 5.
    std::optional<EndgameValue> solve(const MasterPosition& p, int horizon) {
        // Checked before the horizon matters, so a side without pawns has lost at distance 0 even
        // when no turns are left to look ahead.
        if (!p.mine()) return EndgameValue{EndgameValue::Kind::Loss, 0};
        // The horizon belongs to the key because a position unsolved at 3 may be solved at 4. The
        // sets are relative to the side to move, so colour-swapped positions share an entry; vela
        // is left out, so one instance must serve positions of a single vela value.
        const Key key{p.mine(), p.theirs(), horizon};
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        std::optional<EndgameValue> out;
        // Both start values lie outside the real distances: 1 << 20 means no winning turn was
        // found, -1 that no losing one was.
        int turns = 0, bestWin = 1 << 20, worstLoss = -1;
        bool open = false;
        if (horizon > 0) {
            MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
                ++turns;
                const std::optional<EndgameValue> v = solve(after, horizon - 1);
                // A child without a value inside the shorter horizon rules out calling this
                // position a loss, but not a win through another turn. It cannot hide a shorter
                // win either, since its end lies further away than those found.
                if (!v || v->kind == EndgameValue::Kind::Draw)
                    open = true;
                else if (v->kind == EndgameValue::Kind::Loss)
                    bestWin = std::min(bestWin, v->distance + 1);
                else
                    worstLoss = std::max(worstLoss, v->distance + 1);
            });
        } else {
            // At horizon 0 no turn is followed; it only matters whether one exists. None means a
            // loss at distance 0, otherwise the position stays open and gets no value.
            turns = MasterRules::countTurns(p);
            open = turns > 0;
        }
        // The case without turns must come first: nothing would be open then, and the last branch
        // would answer a loss at distance -1.
        if (turns == 0)
            out = EndgameValue{EndgameValue::Kind::Loss, 0};
        else if (bestWin < (1 << 20))
            out = EndgameValue{EndgameValue::Kind::Win, bestWin};
        else if (!open)
            out = EndgameValue{EndgameValue::Kind::Loss, worstLoss};
        // Stored only after the recursion, which inserts into the same map. Unsolved results are
        // kept too, so they are not searched again at this horizon.
        memo_[key] = out;
        return out;
    }

private:
    struct Key {
        PointSet mine, theirs;
        int horizon;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // Collisions cost only time, as the map still compares whole keys.
        size_t operator()(const Key& k) const {
            return size_t(k.mine * 0x9E3779B97F4A7C15ull ^ k.theirs * 31 ^ uint64_t(k.horizon));
        }
    };
    std::unordered_map<Key, std::optional<EndgameValue>, KeyHash> memo_;
};

TEST(MasterEndgames, AgreeWithAnExhaustiveSearchOnRandomPositions) {
    constexpr int kHorizon = 7;
    const MasterEndgames& tables = builtEndgames();
    Exhaustive exhaustive;
    std::mt19937 rng(17);
    // A missing name counts from 0, so a kind that was never sampled fails the check at the end.
    std::map<std::string, int> seen;
    for (int i = 0; i < 500; ++i) {
        const MasterPosition p = randomEndgame(2 + i % 3, rng);
        const std::optional<EndgameValue> table = tables.probe(p);
        ASSERT_TRUE(table.has_value());
        const std::optional<EndgameValue> found = exhaustive.solve(p, kHorizon);
        // Distance 7 still counts as near: seven turns bring the search to horizon 0, where it can
        // still recognise a lost side.
        const bool withinHorizon =
            table->kind != EndgameValue::Kind::Draw && table->distance <= kHorizon;
        if (withinHorizon) {
            ASSERT_TRUE(found.has_value()) << "position " << i;
            EXPECT_EQ(*found, *table) << "position " << i;
        } else {
            // Catches a table that calls a position a draw, or puts its end too far away, when the
            // search finds an end within seven turns.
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

TEST(MasterEndgames, AnswerNothingOutsideTheirPositions) {
    const MasterEndgames& tables = builtEndgames();
    std::mt19937 rng(2);
    EXPECT_FALSE(tables.probe(randomPlacement(3, 2, 1, 0, rng)).has_value());  // 5 pawns
    EXPECT_FALSE(tables.probe(randomPlacement(2, 0, 1, 0, rng)).has_value());  // one side only
    // The same placement is probed with vela 1 and then 0, so only vela can be the reason for the
    // refusal.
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

}  // namespace

namespace {

// The shared tables are read or built on a thread of their own, into the
// data folder, once per run.
TEST(MasterEndgamesShared, AreBuiltOnceIntoTheDataFolderOnFirstUse) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("quillon-master-shared-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // A folder left by an earlier run could hold a table file, which would be read instead of
    // built, and the building line expected below would be missing.
    std::filesystem::remove_all(dir);
    // Has to come before the first use of the shared tables, which are made once per run in the
    // folder set at that time.
    engine::StorageFolders::setDataDir(dir);
    engine::LogCapture log;
    const MasterEndgames& tables = MasterEndgames::sharedWait();
    EXPECT_TRUE(tables.ready());
    EXPECT_EQ(MasterEndgames::shared(), &tables);
    EXPECT_TRUE(std::filesystem::exists(dir / MasterEndgames::kFileName));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Master endgame tables: building"));
    MasterEndgames read;
    EXPECT_EQ(read.load(dir / MasterEndgames::kFileName), MasterEndgames::LoadResult::Loaded);
    // The setting is cleared before the folder goes, so that it does not keep pointing at a
    // deleted path.
    engine::StorageFolders::setDataDir({});
    std::filesystem::remove_all(dir);
}

}  // namespace
