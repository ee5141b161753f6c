/*
 * Checks the scores that the evaluation policies give a board for a player. A score is a whole
 * number computed from the board or the path plus a random fraction, so the tests compare ranges
 * rather than exact values. Where a policy has no score for players 0 and 3 the result is exactly
 * 0, without the fraction. Most expectations rest on one drawn position whose six counts all
 * differ, so that a policy reading the wrong colour or the wrong count is caught.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ai/IABoard.h"
#include "ai/IAPolitic.h"
#include "tests/ai/AiFixtures.h"

namespace {

// Score = r + integer part with r in [0, 1].
void expectScore(float score, int integerPart) {
    // The fraction is added upwards for negative parts as well: -22 accepts -22 to -21.
    EXPECT_GE(score, static_cast<float>(integerPart));
    EXPECT_LE(score, static_cast<float>(integerPart) + 1.f);
}

// The path defaults to empty for the tests whose score depends on the board alone.
float eval(IAPolitic& p, int player, IABoard& b, const Path& moves = {}) {
    return p.leveledEval(7, player, b, moves);
}

// Six distinct counts: white pawns 4, black pawns 3, points under white
// influence 8, under black influence 9, white pawns in danger 2, black 1.
const CellGrid kSixCounts = drawn({"...W..W..",  //
                                   ".....B...",  //
                                   "....WB...",  //
                                   "....BW...",  //
                                   "........."});

TEST(LeastEnnemyPolitic, CountsOpposingPawnsFromTwentyTwo) {
    LeastEnnemyPolitic p;
    // The opening has 22 pawns a side, so 22 minus 22 opposing pawns gives 0 for both players.
    IABoard initial(Board::INITIAL_POSITION, 2);
    expectScore(eval(p, 2, initial), 0);
    expectScore(eval(p, 1, initial), 0);
    // Player 0 or 3: every pawn differs from player & 3.
    expectScore(eval(p, 0, initial), 22 - 44);
    expectScore(eval(p, 3, initial), 22 - 44);

    IABoard b(initial.getBoard(), 1);
    ASSERT_EQ(b.move(4, 3, Board::DIRECTION_N), 0);  // takes (4, 1) and (4, 0)
    // Two captures leave 20 black pawns, and 22 - 20 = 2.
    expectScore(eval(p, 1, b), 2);
}

TEST(LongestComboOnlyPolitic, CountsStepsCaptureChoicesIncluded) {
    LongestComboOnlyPolitic p;
    IABoard b(Board::INITIAL_POSITION, 1);
    // The steps are not played on the board: the length of the path alone gives 2, one move and
    // one choice.
    expectScore(eval(p, 1, b, {makeStep(5, 2, Board::DIRECTION_W), makeStep(3, 2, 0)}), 2);
    expectScore(eval(p, 0, b), 0);
}

TEST(MaxTerritoryPolitic, ComparesInfluencedPointsOfBothColours) {
    MaxTerritoryPolitic p;
    IABoard b(kSixCounts, 1);
    expectScore(eval(p, 1, b), 8 - 9);
    expectScore(eval(p, 2, b), 9 - 8);
    EXPECT_EQ(eval(p, 0, b), 0.f);
    EXPECT_EQ(eval(p, 3, b), 0.f);

    // No two opposing pawns touch, so neither colour influences any point and the difference is 0
    // - 0.
    IABoard quiet(drawn({"W.......B", ".........", ".........", ".........", "B.......W"}), 1);
    expectScore(eval(p, 1, quiet), 0);
}

struct MixedCase {
    const char* name;
    // Territory, danger and pawn count, each as a pair with the player's own value first; the test
    // assigns them by index, so the order matters.
    std::array<int32_t, 6> coeffs;  // declared order of the fields
    int whiteScore, blackScore;     // integer parts for player 1 and player 2
};

void PrintTo(const MixedCase& c, std::ostream* os) {
    *os << c.name;
}

class MixedIAPoliticCase : public ::testing::TestWithParam<MixedCase> {};

// Counts of kSixCounts: Nw 4, Nb 3, Iw 8, Ib 9, Dw 2, Db 1.
TEST_P(MixedIAPoliticCase, WeighsEachCountOfTheRightColour) {
    const MixedCase& c = GetParam();
    MixedIAPolitic p;
    p.myTerritoryCoeff = c.coeffs[0];
    p.opponentTerritory = c.coeffs[1];
    p.myInDangerCoeff = c.coeffs[2];
    p.opponentInDangerCoeff = c.coeffs[3];
    p.myCountCoeff = c.coeffs[4];
    p.opponentCountCoeff = c.coeffs[5];
    IABoard b(kSixCounts, 1);
    // The same board is scored from both sides, which swaps what counts as mine and as the
    // opponent's.
    expectScore(eval(p, 1, b), c.whiteScore);
    expectScore(eval(p, 2, b), c.blackScore);
    EXPECT_EQ(eval(p, 0, b), 0.f);
    EXPECT_EQ(eval(p, 3, b), 0.f);
}

// The cases with a single 1 isolate one count each. Weighted mixes signs and sizes: white gets 16
// - 27 - 10 + 7 + 44 - 39 = -9 and black 18 - 24 - 5 + 14 + 33 - 52 = -16.
INSTANTIATE_TEST_SUITE_P(Coefficients, MixedIAPoliticCase,
                         ::testing::Values(MixedCase{"AllZero", {0, 0, 0, 0, 0, 0}, 0, 0},
                                           MixedCase{"MyTerritory", {1, 0, 0, 0, 0, 0}, 8, 9},
                                           MixedCase{"OpponentTerritory", {0, 1, 0, 0, 0, 0}, 9, 8},
                                           MixedCase{"MyInDanger", {0, 0, 1, 0, 0, 0}, 2, 1},
                                           MixedCase{"OpponentInDanger", {0, 0, 0, 1, 0, 0}, 1, 2},
                                           MixedCase{"MyCount", {0, 0, 0, 0, 1, 0}, 4, 3},
                                           MixedCase{"OpponentCount", {0, 0, 0, 0, 0, 1}, 3, 4},
                                           MixedCase{"PawnBalance", {0, 0, 0, 0, 1, -1}, 1, -1},
                                           MixedCase{"Weighted",
                                                     {2, -3, -5, 7, 11, -13},
                                                     16 - 27 - 10 + 7 + 44 - 39,
                                                     18 - 24 - 5 + 14 + 33 - 52}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomIAPolitic, IsAFractionWhateverTheBoard) {
    RandomIAPolitic p;
    IABoard b(kSixCounts, 1);
    // Players 0 and 3 get the fraction here too, as nothing on the board is consulted.
    for (int player : {0, 1, 2, 3}) expectScore(eval(p, player, b), 0);
}

TEST(IAPolitic, RandomFractionSpreadsOverTheUnitInterval) {
    RandomIAPolitic p;
    IABoard b(Board::INITIAL_POSITION, 1);
    // Started at the opposite ends, so the first draw already sets both.
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < 2000; ++i) {
        const float r = eval(p, 1, b);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // With 2000 even draws, the chance that none falls below 0.05 is 0.95 to the power 2000, which
    // is negligible.
    EXPECT_LT(lo, 0.05f);
    EXPECT_GT(hi, 0.95f);
}

}  // namespace
