// The point-set rules against the board: turn lists, step acceptance, counts
// from the opening, and the position keys.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ai/master/MasterCheck.h"
#include "ai/master/MasterHash.h"
#include "ai/master/MasterRules.h"
#include "rules/turns/TurnEnumerator.h"
#include "tests/ai_master/MasterFixtures.h"

namespace {

using namespace MasterGeometry;

TEST(MasterRules, TurnsAndStepsAgreeWithTheBoardOverRandomGames) {
    long turns = 0;
    int positions = 0;
    for (const MasterPosition& p : randomGamePositions(12, 60, 11)) {
        const TwinComparison c = compareWithBoard(p);
        ASSERT_TRUE(c.fault.empty()) << c.fault;
        turns += c.turns;
        ++positions;
    }
    // The games reach positions with real choice: guard against a fixture
    // that only ever replays the opening.
    EXPECT_GT(positions, 300);
    EXPECT_GT(turns, 5 * positions);
}

TEST(MasterRules, TurnsAndStepsAgreeWithTheBoardOnSparsePositions) {
    std::mt19937 rng(5);
    for (int i = 0; i < 400; ++i) {
        const int white = 1 + i % 7, black = 1 + (i / 7) % 7;
        const MasterPosition p = randomPlacement(white, black, 1 + i % 2, (i / 3) % 3, rng);
        const TwinComparison c = compareWithBoard(p);
        ASSERT_TRUE(c.fault.empty()) << c.fault;
    }
}

// Hand-made positions where the vela master's limits and the chain's limits
// decide: a line of three taken whole or by its first pawn, a chain that may
// not turn back onto a point it has left.
TEST(MasterRules, VelaAndChainLimits) {
    // White (0,2) moves east to (1,2): approach takes (2,2), (3,2), (4,2).
    MasterPosition line;
    line.set(0, 2, 1);
    for (int c = 2; c <= 4; ++c) line.set(c, 2, 2);
    line.set(8, 0, 1);  // a second white pawn keeps white on the board
    struct Case {
        int vela;
        int blackLeftAfterEast;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 0}}) {
        SCOPED_TRACE(c.vela);
        MasterPosition p = line;
        p.vela = uint8_t(c.vela);
        bool found = false;
        MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep* s, int n) {
            if (n == 1 && s[0].col == 0 && s[0].row == 2 && s[0].direction == 64) {
                found = true;
                EXPECT_EQ(after.count(2), c.blackLeftAfterEast);
            }
        });
        EXPECT_TRUE(found);
        EXPECT_TRUE(compareWithBoard(p).fault.empty());
    }
}

TEST(MasterRules, CountsFromTheOpeningMatchTheBoard) {
    for (int first : {1, 2}) {
        for (int vela : {0, 1, 2}) {
            SCOPED_TRACE(first * 10 + vela);
            Board b = boardOf(MasterPosition::opening(first, vela));
            const MasterPosition p = MasterPosition::opening(first, vela);
            long boardTotal = 0, twinTotal = 0;
            forEachTurn(b, [&](const Board& a) {
                forEachTurn(a, [&](const Board& c) { boardTotal += countTurns(c); });
            });
            MasterRules::forEachTurn(p, [&](const MasterPosition& a, const MasterStep*, int) {
                MasterRules::forEachTurn(a, [&](const MasterPosition& c, const MasterStep*, int) {
                    twinTotal += MasterRules::countTurns(c);
                });
            });
            EXPECT_EQ(twinTotal, boardTotal);
            EXPECT_GT(twinTotal, 0);
        }
    }
}

TEST(MasterHash, KeyIsTheExclusiveOrOfWhatThePositionHolds) {
    std::mt19937 rng(3);
    std::set<uint64_t> seen;
    const std::vector<MasterPosition> positions = randomGamePositions(4, 40, 21);
    for (const MasterPosition& p : positions) {
        uint64_t expected = p.toMove == 2 ? MasterHash::blackToMoveKey() : 0;
        expected ^= MasterHash::velaKey(p.vela);
        for (int i = 0; i < kPoints; ++i) {
            if (p.white & bit(i)) expected ^= MasterHash::pointKey(1, i);
            if (p.black & bit(i)) expected ^= MasterHash::pointKey(2, i);
        }
        EXPECT_EQ(MasterHash::of(p), expected);
        seen.insert(MasterHash::of(p));
        MasterPosition other = p;
        other.toMove = uint8_t(3 - p.toMove);
        EXPECT_NE(MasterHash::of(other), MasterHash::of(p));
        other = p;
        other.vela = uint8_t((p.vela + 1) % 3);
        EXPECT_NE(MasterHash::of(other), MasterHash::of(p));
    }
    // Distinct positions of the games have distinct keys.
    std::set<std::pair<std::pair<PointSet, PointSet>, int>> distinct;
    for (const MasterPosition& p : positions)
        distinct.insert({{p.white, p.black}, p.toMove * 3 + p.vela});
    EXPECT_EQ(seen.size(), distinct.size());
}

}  // namespace
