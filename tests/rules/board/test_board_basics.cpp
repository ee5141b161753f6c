// Board encoding, static helpers, Position and the opening position.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "rules/board/Board.h"
#include "rules/board/Board4.h"
#include "rules/board/Position.h"
#include "tests/rules/board/BoardPrinter.h"

namespace {

using Point = std::pair<int, int>;  // (col, row)

// Gathers the (col, row) of each cell with the active flag. Tests compare the whole set, so a pawn
// that is wrongly active fails them just as a missing one does.
std::set<Point> activePawns(const Board& b) {
    std::set<Point> out;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (b.getPawnAt(c, r) & Board::PAWN_IS_ACTIVE) out.insert({c, r});
    return out;
}

// Returns the one shared Board4, not a copy, so a second call resets the board seen through an
// earlier reference too. The two player fields are cleared by hand because reset() keeps them.
Board4& freshBoard4() {
    Board4& b = Board4::getInstance();
    b.velaMasterPlayer = 0;
    b.nonHumanPlayer = 0;
    b.reset();
    return b;
}

}  // namespace

// Rows grow downwards, so N means row - 1: from (4,2) to (4,1). The eight neighbours each give
// their own direction. The same point, a point two steps away in a straight line and an uneven
// jump such as (0,0) to (2,1) all give 0.
TEST(BoardHelpers, ComputeDirectionOfNeighboursOnly) {
    EXPECT_EQ(Board::computeDirection(4, 2, 4, 1), Board::DIRECTION_N);
    EXPECT_EQ(Board::computeDirection(4, 2, 3, 1), Board::DIRECTION_NW);
    EXPECT_EQ(Board::computeDirection(4, 2, 3, 2), Board::DIRECTION_W);
    EXPECT_EQ(Board::computeDirection(4, 2, 3, 3), Board::DIRECTION_SW);
    EXPECT_EQ(Board::computeDirection(4, 2, 4, 3), Board::DIRECTION_S);
    EXPECT_EQ(Board::computeDirection(4, 2, 5, 3), Board::DIRECTION_SE);
    EXPECT_EQ(Board::computeDirection(4, 2, 5, 2), Board::DIRECTION_E);
    EXPECT_EQ(Board::computeDirection(4, 2, 5, 1), Board::DIRECTION_NE);
    EXPECT_EQ(Board::computeDirection(4, 2, 4, 2), 0);
    EXPECT_EQ(Board::computeDirection(4, 2, 6, 2), 0);
    EXPECT_EQ(Board::computeDirection(0, 0, 2, 1), 0);
}

// 0 stands for no direction and stays 0, so reversing it cannot turn it into a real step.
TEST(BoardHelpers, OppositeSwapsHalves) {
    EXPECT_EQ(Board::opposite(Board::DIRECTION_N), Board::DIRECTION_S);
    EXPECT_EQ(Board::opposite(Board::DIRECTION_NW), Board::DIRECTION_SE);
    EXPECT_EQ(Board::opposite(Board::DIRECTION_W), Board::DIRECTION_E);
    EXPECT_EQ(Board::opposite(Board::DIRECTION_SW), Board::DIRECTION_NE);
    EXPECT_EQ(Board::opposite(0), 0);
}

// Angles run counter-clockwise from E at 0 degrees, so N is 90, W is 180 and SE is 315. Input that
// is not exactly one direction bit, such as 0 or 3, gives -1. The inverse does not round: 44.9 is
// refused rather than taken as 45.
TEST(BoardHelpers, AnglesRoundTripAndRejectOthers) {
    EXPECT_EQ(Board::computeAngle(Board::DIRECTION_E), 0.0f);
    EXPECT_EQ(Board::computeAngle(Board::DIRECTION_N), 90.0f);
    EXPECT_EQ(Board::computeAngle(Board::DIRECTION_SE), 315.0f);
    EXPECT_EQ(Board::computeAngle(0), -1.0f);
    EXPECT_EQ(Board::computeAngle(3), -1.0f);
    EXPECT_EQ(Board::computeAngle(256 + Board::DIRECTION_W), 180.0f);  // low 8 bits only
    EXPECT_EQ(Board::inverseComputeAngle(44.9f), -1);
    // Directions are the single bits 1 to 128. Each must come back unchanged from its angle, which
    // also shows that no two directions share one.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Board::inverseComputeAngle(Board::computeAngle(1 << k)), 1 << k);
}

// The result is plain arithmetic: SE of (8,4) is (9,5), outside the 9 by 5 board, so the caller
// has to check the range. A value that is not one direction gives (0,0), which is also a real
// corner, so the result alone does not reveal the bad input.
TEST(BoardHelpers, InverseDirectionIsUnclamped) {
    EXPECT_EQ(Board::computeInverseDirection(0, 0, Board::DIRECTION_N), (Vector2{0, -1}));
    EXPECT_EQ(Board::computeInverseDirection(8, 4, Board::DIRECTION_SE), (Vector2{9, 5}));
    EXPECT_EQ(Board::computeInverseDirection(3, 3, 0), (Vector2{0, 0}));
    EXPECT_EQ(Board::computeInverseDirection(3, 3, 3), (Vector2{0, 0}));
}

TEST(PositionTest, NeighbourOffBoardReadsAsError) {
    // Column 8 is the last one, so a step E would reach column 9. The result becomes (-1,-1), and
    // reading it gives the error value instead of a cell.
    Board4& b = freshBoard4();
    Position east = Position::position(8, 2, &b).neighbour(Board::DIRECTION_E);
    EXPECT_EQ(east.col, -1);
    EXPECT_EQ(east.row, -1);
    EXPECT_EQ(east.value(3), Board::POSITION_HAS_ERROR);
    // A step from an off-board position stays off the board.
    Position further = east.neighbour(Board::DIRECTION_SE);
    EXPECT_EQ(further.col, -1);
    // Not a direction: no step, wherever the point lies (computeInverseDirection
    // answers (0, 0) for these, a true neighbour of (1, 1)).
    for (const Point& p : {Point{3, 3}, Point{1, 1}, Point{1, 0}, Point{0, 1}})
        for (int d : {0, 3, 256}) {
            // The two loops make twelve combinations; the trace names the point and direction of
            // the one that fails.
            SCOPED_TRACE(std::to_string(p.first) + "," + std::to_string(p.second) + " d" +
                         std::to_string(d));
            EXPECT_EQ(Position(p.first, p.second, &b).neighbour(d).col, -1);
        }
    // The low 8 bits decide: 256 + N still steps from row 3 to row 2, while the bare 256 in the
    // loop above has no direction left and makes no step.
    EXPECT_EQ(Position(3, 3, &b).neighbour(256 + Board::DIRECTION_N).row, 2);
    EXPECT_EQ(Position(4, 1, &b).value(Board::MASK_PAWN), Board::PAWN_IS_BLACK);
}

// The capture exists before the position is built because building it already logs a warning.
// Reading the value then logs a separate error and returns the error value, so a null board is
// reported at both stages without a crash.
TEST(PositionTest, MissingBoardIsLogged) {
    engine::LogCapture log;
    Position p = Position::position(1, 1, nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "mBoard4 is null"));
    EXPECT_EQ(p.value(Board::MASK_PAWN), Board::POSITION_HAS_ERROR);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "mBoard4 is NULL"));
}

TEST(Board4Test, ResetGivesOpeningPositionWithNoTurn) {
    Board4& b = freshBoard4();
    EXPECT_EQ(&b, &Board4::getInstance());
    EXPECT_EQ(b.map, Board::LINK_MAP);
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            EXPECT_EQ(b.getPawnAt(c, r) & Board::MASK_PAWN, Board::INITIAL_POSITION[r][c]);
    EXPECT_EQ(b.getPawnAt(4, 2), 0u);
    EXPECT_EQ(b.CurrentPlayer(), 0);
    EXPECT_TRUE(activePawns(b).empty());
    EXPECT_EQ(b.countPawn(1), 22);
    EXPECT_EQ(b.countPawn(2), 22);
    // The centre is empty, yet asking for player 0 counts nothing: 22 + 22 pawns fill the other 44
    // of the 45 points.
    EXPECT_EQ(b.countPawn(0), 0);
    // Capture bits towards the centre are there before any turn starts.
    EXPECT_EQ(b.getPawnAt(4, 3) & (uint32_t{Board::DIRECTION_N} << 16),
              uint32_t{Board::DIRECTION_N} << 16);
    // Capture directions sit 16 bits above the plain direction bits. Black on (4,1) can step S to
    // the empty (4,2) and then faces white on (4,3), so its S bit is set.
    EXPECT_EQ(b.getPawnAt(4, 1) & (uint32_t{Board::DIRECTION_S} << 16),
              uint32_t{Board::DIRECTION_S} << 16);
    // isHuman() compares the current player with nonHumanPlayer. Both are 0 here, and equal values
    // count as not human.
    EXPECT_FALSE(b.isHuman());
}

// onBoardUpdated fires before onBoardReset. The two fields belong to the caller, so reset() must
// leave them as they were set.
TEST(Board4Test, ResetKeepsOwnedFieldsAndFiresInOrder) {
    Board4& b = freshBoard4();
    b.velaMasterPlayer = 2;
    b.nonHumanPlayer = 1;
    std::string seen;
    auto u = b.onBoardUpdated.subscribe([&] { seen += "U"; });
    auto r = b.onBoardReset.subscribe([&] { seen += "R"; });
    b.reset();
    EXPECT_EQ(seen, "UR");
    EXPECT_EQ(b.velaMasterPlayer, 2u);
    EXPECT_EQ(b.nonHumanPlayer, 1);
    // The instance outlives this test, so the fields are put back for whichever test uses it next.
    b.velaMasterPlayer = 0;
    b.nonHumanPlayer = 0;
}

// A reset in the middle of a turn (a pawn selected, a choice pending, after a
// game against the computer and under the vela rule) leaves nothing of that
// turn: the state is the opening's but for the two owned fields.
TEST(Board4Test, ResetMidTurnLeavesOnlyTheOwnedFields) {
    Board4& b = freshBoard4();
    // Held by value, so the steps played on the shared board below cannot change it.
    const BoardState opening = b.state();
    b.nonHumanPlayer = 2;
    b.switchPlayer(1);
    b.selectPawnAt(5, 2);
    // This step approaches (3,2) and withdraws from (6,2) at once, so it succeeds but leaves the
    // choice open. The assertions stop the test if there is no unfinished turn to reset.
    ASSERT_EQ(b.move(5, 2, 4, 2), 0);
    ASSERT_TRUE(b.isWaitingCapture);
    b.velaMasterPlayer = 1;
    b.reset();
    BoardState expected = opening;
    expected.velaMasterPlayer = 1;
    expected.nonHumanPlayer = 2;
    EXPECT_EQ(b.state(), expected);
    b.velaMasterPlayer = 0;
    b.nonHumanPlayer = 0;
}

// Active here means able to capture, as every listed pawn can reach the empty centre and take from
// there. White has four such pawns but a count of 5, which fits (5,2) being able to take by
// approach and by withdrawal.
TEST(Board4Test, OpeningActivePawnsPerColour) {
    struct Case {
        int first;
        std::set<Point> active;
    };
    const Case cases[] = {
        {1, {{3, 3}, {4, 3}, {5, 3}, {5, 2}}},
        {2, {{3, 2}, {4, 1}, {3, 1}, {5, 1}}},
    };
    for (const Case& c : cases) {
        Board4& b = freshBoard4();
        b.switchPlayer(c.first);
        SCOPED_TRACE(c.first);
        EXPECT_EQ(b.CurrentPlayer(), c.first);
        EXPECT_EQ(activePawns(b), c.active);
        EXPECT_EQ(c.first == 1 ? b.takingWhite : b.takingBlack, 5);
    }
}

// The base reset() fires its own event without an update, unlike Board4, whose reset() fires the
// update first.
TEST(BoardTest, PlainBoardStartsEmptyAndResetOnlyFires) {
    Board b;
    EXPECT_EQ(b.lastRow, -1);
    EXPECT_EQ(b.lastCol, -1);
    EXPECT_EQ(b.countPawn(3), 0);
    int resets = 0, updates = 0;
    auto r = b.onBoardReset.subscribe([&] { ++resets; });
    auto u = b.onBoardUpdated.subscribe([&] { ++updates; });
    b.reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(updates, 0);
}

// Columns run 0 to 8 and rows 0 to 4, so 9 and 5 are the first values outside. Each query answers
// with its own refusal value, the selection stays at -1, and the grid must equal the copy taken
// beforehand.
TEST(BoardTest, OffBoardQueriesTouchNothing) {
    Board4& b = freshBoard4();
    const CellGrid before = b.board;
    EXPECT_EQ(b.getPawnAt(-1, 0), Board::POSITION_HAS_ERROR);
    EXPECT_EQ(b.getPawnAt(9, 0), Board::POSITION_HAS_ERROR);
    EXPECT_EQ(b.getPawnAt(0, 5), Board::POSITION_HAS_ERROR);
    EXPECT_EQ(b.finalPath(-1, -1), 0);
    EXPECT_EQ(b.chooseCapture(9, 9), Board::CAPTURE_NON_MARKED_PAWN);
    b.selectPawnAt(-3, 2);
    EXPECT_EQ(b.lastCol, -1);
    EXPECT_EQ(b.move(-1, 2, 0, 2), Board::MOVE_OUT_BOARD);
    EXPECT_EQ(b.board, before);
}

TEST(PositionTest, LineOperationsIgnoreEmptyPoints) {
    Board b;
    b.map = Board::LINK_MAP;
    // The flag makes the word non-zero although no pawn stands there. An operation that tested the
    // whole word instead of its pawn bits would take this point for a pawn.
    b.board[2][4] = Board::POSITION_IS_DIRTY;
    int taken = 0;
    auto s = b.onPawnTaken.subscribe([&](int, int) { ++taken; });
    Position(4, 2, &b).capture(Board::DIRECTION_E);
    Position(4, 2, &b).markForDeath(Board::DIRECTION_E);
    Position(-1, -1, &b).capture(Board::DIRECTION_E);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(b.board[2][4], Board::POSITION_IS_DIRTY);
}

TEST(BoardTest, StepsDoNotRerunAnExtendedUpdateBoard) {
    // A subclass that adds work to updateBoard() (as the evaluation board does)
    // gets it when it asks, not on every step played on it.
    struct Counting : Board {
        int extra = 0;
        void updateBoard() override {
            Board::updateBoard();
            ++extra;
        }
    };
    Counting b;
    b.map = Board::LINK_MAP;
    b.board = Board::INITIAL_POSITION;
    b.updateBoard();
    int updates = 0;
    // Subscribed after the explicit updateBoard(), so the count of 3 comes from the switch, the
    // move and the choice. extra stays at 1 from that explicit call.
    auto s = b.onBoardUpdated.subscribe([&] { ++updates; });
    b.switchPlayer(1);
    ASSERT_EQ(b.move(5, 2, 4, 2), 0);
    ASSERT_EQ(b.chooseCapture(3, 2), 0);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(b.extra, 1);
}

TEST(BoardTest, CopyTakesTheStateNotTheSubscribers) {
    Board4& original = freshBoard4();
    int updates = 0;
    auto s = original.onBoardUpdated.subscribe([&] { ++updates; });
    // Copies just the Board part of the Board4. The subscription stays with the original, so the
    // copy's turn switch is not heard there.
    Board copy = original;
    EXPECT_EQ(copy.state(), original.state());
    copy.switchPlayer(1);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(copy.takingWhite, 5);
    EXPECT_EQ(original.CurrentPlayer(), 0);
    Board target;
    int targetUpdates = 0;
    auto t = target.onBoardUpdated.subscribe([&] { ++targetUpdates; });
    // Assignment replaces the state but keeps the target's own subscriber, which hears the move
    // below. The ignored switch fires nothing, hence exactly one update.
    target = copy;
    EXPECT_EQ(target.state(), copy.state());
    target.switchPlayer(2);  // white has not moved: ignored
    ASSERT_EQ(target.move(4, 3, 4, 2), 0);
    EXPECT_EQ(targetUpdates, 1);
    EXPECT_EQ(updates, 0);
}
