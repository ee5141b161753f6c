/*
 * Pins down what a board built from a grid of cells takes over and what starts anew. The cells
 * come across with their marks, while the turn state (player, move count, last direction, pending
 * choice) begins afresh, whereas copying an IABoard keeps both. Moves on a copy must leave the
 * original and the stored source grid alone, and reset goes back to that source. The second half
 * checks the territory and influence counts, first at points off the board, then on small drawn
 * positions whose counts were worked out by hand.
 */
#include <gtest/gtest.h>

#include "ai/IABoard.h"
#include "rules/board/Board4.h"
#include "tests/ai/AiFixtures.h"

namespace {

// Cast once so that the comparisons with the getters' counts stay between unsigned values.
constexpr uint32_t kError = static_cast<uint32_t>(IABoard::ERROR);

TEST(IABoard, StartsAtTurnStartOfThePlayerWhateverTheOriginalHad) {
    Board4& game = Board4::getInstance();
    game.reset();
    // The game is given a vela player, a current player of 1 and one move, so that each value the
    // copy starts with differs from the one it could have inherited.
    game.velaMasterPlayer = 1;
    game.switchPlayer(1);
    ASSERT_EQ(game.move(4, 3, Board::DIRECTION_N), 0);  // vela: takes (4, 1) only
    ASSERT_EQ(game.moveCount, 1);

    IABoard copy(game.getBoard(), 2);
    EXPECT_EQ(copy.velaMasterPlayer, 0u);
    EXPECT_EQ(copy.currentPlayer, 2);
    EXPECT_EQ(copy.getSourcePlayer(), 2);
    EXPECT_EQ(copy.moveCount, 0);
    EXPECT_EQ(copy.lastDirection, 0);
    EXPECT_FALSE(copy.movedWithoutCapture);
    EXPECT_EQ(copy.lastCol, -1);
    EXPECT_EQ(copy.map, Board::LINK_MAP);
    // The dirty point left by white's pawn survives the copy.
    EXPECT_TRUE(copy.getPawnAt(4, 3) & Board::POSITION_IS_DIRTY);
    EXPECT_EQ(copy.getSource(), game.getBoard());
    // Board4 is a single shared instance, so the vela setting is put back before other tests use
    // it.
    game.velaMasterPlayer = 0;
    game.reset();
}

TEST(IABoard, SharesNothingWithTheOriginalNorWithItsOwnCopies) {
    IABoard original(Board::INITIAL_POSITION, 1);
    // A snapshot by value: comparing with a reference would pass even if the copy's move had
    // changed the original.
    const CellGrid before = original.getBoard();
    IABoard copy(original.getBoard(), 1);
    ASSERT_EQ(copy.move(4, 3, Board::DIRECTION_N), 0);
    EXPECT_EQ(original.getBoard(), before);
    EXPECT_EQ(copy.getSource(), before) << "source never follows the moves";

    IABoard clone(copy);  // a whole copy, turn state included
    EXPECT_EQ(clone.state(), copy.state());
    EXPECT_EQ(clone.lastDirection, Board::DIRECTION_N);
    // Writes straight into the clone's cells; (0, 0) holds a black pawn at the opening and must
    // still hold it in the board it was cloned from.
    clone.getBoard()[0][0] = 0;
    EXPECT_EQ(copy.getPawnAt(0, 0) & Board::MASK_PAWN, Board::PAWN_IS_BLACK);
}

TEST(IABoard, ResetRestoresCellsAndPlayerOnly) {
    IABoard b(Board::INITIAL_POSITION, 1);
    int updates = 0, resets = 0;
    auto s1 = b.onBoardUpdated.subscribe([&] { ++updates; });
    auto s2 = b.onBoardReset.subscribe([&] { ++resets; });
    ASSERT_EQ(b.move(4, 3, Board::DIRECTION_N), 0);
    const uint32_t territoryAfterMoves = b.getTerritory(4, 3);
    // Clears whatever the move raised, so the count below belongs to reset alone.
    updates = 0;
    // Set away from the constructor's player 1, otherwise the return to 1 would prove nothing.
    b.currentPlayer = 2;
    b.reset();
    EXPECT_EQ(b.getBoard(), b.getSource());
    EXPECT_EQ(b.currentPlayer, 1);
    EXPECT_EQ(b.lastDirection, Board::DIRECTION_N);
    EXPECT_EQ(b.moveCount, 1);
    // The cells are back at the opening, but the counts expected here are those taken after the
    // move: reset does not promise fresh territory. Nor does it announce an update, only a reset.
    EXPECT_EQ(b.getTerritory(4, 3), territoryAfterMoves);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(resets, 1);
}

TEST(IABoard, CopyOfAWaitingBoardKeepsMarksAndChoiceTakesOnlyTheNamedPawn) {
    IABoard game(drawn({".........",  //
                        ".........",  //
                        "BB.B.WBB.",  //
                        ".........",  //
                        "........."}),
                 1);
    // From (5, 2) to (4, 2) white approaches (3, 2) and withdraws from (6, 2) and (7, 2), so the
    // move is accepted but stays pending until one side is chosen.
    ASSERT_EQ(game.move(5, 2, Board::DIRECTION_W), 0);
    ASSERT_TRUE(game.isWaitingCapture);

    IABoard copy(game.getBoard(), 1);
    // The pending flag is turn state and is lost, while the marks live in the cells and survive.
    EXPECT_FALSE(copy.isWaitingCapture);
    EXPECT_TRUE(copy.getPawnAt(6, 2) & Board::POSITION_IS_WAITING_CAPTURE);
    EXPECT_TRUE(copy.getPawnAt(7, 2) & Board::POSITION_IS_WAITING_CAPTURE);
    EXPECT_EQ(copy.chooseCapture(6, 2), 0);
    EXPECT_EQ(copy.getPawnAt(6, 2) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(copy.getPawnAt(7, 2) & Board::MASK_PAWN, Board::PAWN_IS_BLACK)
        << "without the move's direction the choice removes the named pawn only";

    // The whole board (turn state included) removes the whole chosen line.
    IABoard whole(game);
    EXPECT_EQ(whole.chooseCapture(6, 2), 0);
    // Five black pawns less the line (6, 2), (7, 2) leaves (0, 2), (1, 2) and (3, 2).
    EXPECT_EQ(pawnsOf(whole, Board::PAWN_IS_BLACK), 3);
    EXPECT_EQ(whole.getPawnAt(7, 2) & Board::MASK_PAWN, 0u);
}

TEST(IABoard, GettersAndTerritoryOffTheBoard) {
    IABoard b(Board::INITIAL_POSITION, 1);
    // Column 9 and row 5 are the first ones past the 9 by 5 board; the other pairs cover negative
    // coordinates, alone and together.
    for (auto [c, r] : {std::pair{-1, -1}, {9, 0}, {0, 5}, {-1, 2}, {3, -7}}) {
        EXPECT_EQ(b.getTerritory(c, r), kError) << c << "," << r;
        EXPECT_EQ(b.getInfluenceWhite(c, r), kError) << c << "," << r;
        EXPECT_EQ(b.getInfluenceBlack(c, r), kError) << c << "," << r;
    }
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) EXPECT_LT(b.getTerritory(c, r), 256u);
}

// Expected counts of one point. The territory is the number of relations held by the pawn standing
// there; white and black are how many relations of that colour bear on the point.
struct PointCount {
    int col, row;
    uint32_t territory, white, black;
};

struct TerritoryCase {
    const char* name;
    std::array<std::string_view, 5> rows;
    std::vector<PointCount> expected;  // every other point counts 0, 0, 0
};

// Found by GoogleTest through argument lookup, so a failure shows the case's name rather than its
// raw bytes.
void PrintTo(const TerritoryCase& tc, std::ostream* os) {
    *os << tc.name;
}

class TerritoryCount : public ::testing::TestWithParam<TerritoryCase> {};

TEST_P(TerritoryCount, MatchesTheRelationsCountedByHand) {
    const TerritoryCase& tc = GetParam();
    IABoard b(drawn(tc.rows), 1);
    for (int r = 0; r < Board::rowsCount; ++r) {
        for (int c = 0; c < Board::colsCount; ++c) {
            // Starts from zeros and is replaced when the case lists the point, so a stray count on
            // an unlisted point fails too.
            PointCount want{c, r, 0, 0, 0};
            for (const PointCount& p : tc.expected)
                if (p.col == c && p.row == r) want = p;
            EXPECT_EQ(b.getTerritory(c, r), want.territory) << "territory at " << c << "," << r;
            EXPECT_EQ(b.getInfluenceWhite(c, r), want.white) << "white at " << c << "," << r;
            EXPECT_EQ(b.getInfluenceBlack(c, r), want.black) << "black at " << c << "," << r;
        }
    }
}

// In Sandwich, black at (4, 2) has two white neighbours and two points for each, hence 4. White at
// (3, 2) would threaten (5, 2) beyond black, but white holds it, so only (2, 2) behind it counts,
// hence 1.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TerritoryCount,
    ::testing::Values(
        // A lone pair on a line: each threatens the point beyond the other and
        // the point behind itself.
        TerritoryCase{"Pair",
                      {".........", ".........", "....WB...", ".........", "........."},
                      {{4, 2, 2, 0, 0}, {5, 2, 2, 0, 0}, {3, 2, 0, 1, 1}, {6, 2, 0, 1, 1}}},
        // A point held by the threatening colour receives nothing from it; black
        // bears on both white pawns.
        TerritoryCase{
            "Sandwich",
            {".........", ".........", "...WBW...", ".........", "........."},
            {{3, 2, 1, 0, 1}, {4, 2, 4, 0, 0}, {5, 2, 1, 0, 1}, {2, 2, 0, 1, 1}, {6, 2, 0, 1, 1}}},
        // A relation towards a point off the board counts in the territory
        // only; diagonals count where the lines run (col + row even).
        TerritoryCase{"EdgeAndDiagonal",
                      {".........", ".B.......", "W........", ".........", "........."},
                      {{0, 2, 2, 0, 0}, {1, 1, 2, 0, 0}, {2, 0, 0, 1, 1}}},
        // Two black pawns in line: white bears on the second one through the
        // first; the first has black behind it, so it threatens one point only.
        TerritoryCase{"LineOfTwo",
                      {".........", ".........", ".........", "...WBB...", "........."},
                      {{3, 3, 2, 0, 0}, {4, 3, 1, 0, 0}, {5, 3, 0, 1, 0}, {2, 3, 0, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
