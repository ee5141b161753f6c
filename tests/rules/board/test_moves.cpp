// Moves and turns as a player meets them: refusals, chains, the vela limit on
// moves, selection and turn switching.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestBoards.h"
#include "rules/board/Board.h"

namespace {

constexpr uint8_t N = Board::DIRECTION_N, S = Board::DIRECTION_S, E = Board::DIRECTION_E,
                  W = Board::DIRECTION_W;

// A white capture chain: E takes (3,2) by approach, then N takes (2,0), then E
// takes (4,1).
Board chainBoard() {
    // E from (1,2) to (2,2) faces (3,2); N to (2,1) faces (2,0); E to (3,1) faces (4,1). The
    // second E is allowed because N lies in between. The pawn on (8,4) is never reached.
    Board b = drawnBoard({
        "..b......",
        "....b....",
        ".w.b.....",
        ".........",
        "........b",
    });
    b.switchPlayer(1);
    return b;
}

// White (1,4) has no capture; after stepping E to (2,4) it could capture N.
Board quietBoard() {
    // From (1,4) a step N faces the empty (1,2), and no diagonal line leaves this point, so the
    // first step captures nothing. From (2,4) a step N to (2,3) faces (2,2).
    Board b = drawnBoard({
        ".........",
        ".........",
        "..b......",
        ".........",
        ".w.......",
    });
    b.switchPlayer(1);
    return b;
}

// setup plays whatever must come before the refused step and returns the board by value, so no
// case sees another's moves.
struct Refusal {
    const char* name;
    std::function<Board()> setup;
    int fromCol, fromRow, toCol, toRow;
    int expected;
};

Board openingWhite() {
    Board b = openingBoard();
    b.switchPlayer(1);
    return b;
}

}  // namespace

// One case per result code, in the order the move tests run; each set-up also
// passes every earlier test, so the case shows which rule answers first.
TEST(MoveRefusals, EachCodeInTestOrderChangesNothing) {
    const Refusal cases[] = {
        {"start off the board", openingWhite, 9, 0, 8, 0, Board::MOVE_OUT_BOARD},
        {"choice pending, even towards off-board",
         [] {
             Board b = openingWhite();
             // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not
             // compile in a function that returns a Board.
             EXPECT_EQ(b.move(5, 2, 4, 2), 0);
             return b;
         },
         4, 2, 4, 5, Board::MOVE_ON_WAITING_CAPTURE},
        {"vela master's second move, before the board edge test",
         [] {
             Board b = chainBoard();
             // White becomes the vela master before its first move, so that move uses up its turn.
             // The next target, (2,-1), is off the board, yet the answer is the turn limit, which
             // shows that this is tested first.
             b.velaMasterPlayer = 1;
             EXPECT_EQ(b.move(1, 2, 2, 2), 0);
             return b;
         },
         2, 2, 2, -1, Board::MOVE_ON_DIRTY_POSITION},
        {"second move from an empty point",
         [] {
             Board b = chainBoard();
             EXPECT_EQ(b.move(1, 2, 2, 2), 0);
             return b;
         },
         5, 3, 5, 2, Board::MOVE_ON_DIRTY_POSITION},
        {"target off the board, inactive pawn", openingWhite, 3, 4, 3, 5, Board::MOVE_OUT_BOARD},
        {"back to the point just left",
         [] {
             Board b = chainBoard();
             EXPECT_EQ(b.move(1, 2, 2, 2), 0);
             return b;
         },
         2, 2, 1, 2, Board::MOVE_ON_DIRTY_POSITION},
        {"not a neighbour at the start of a turn", openingWhite, 4, 3, 4, 1,
         Board::MOVE_ON_DIRTY_DIRECTION},
        {"same point at the start of a turn", openingWhite, 4, 3, 4, 3,
         Board::MOVE_ON_DIRTY_DIRECTION},
        {"not a neighbour later in the turn",
         [] {
             // (2,0) is two rows from (2,2). The same kind of jump at the start of a turn, (4,3)
             // to (4,1), answers with a dirty direction; later in the turn the capture rule
             // answers first.
             Board b = chainBoard();
             EXPECT_EQ(b.move(1, 2, 2, 2), 0);
             return b;
         },
         2, 2, 2, 0, Board::MOVE_ON_ILLEGAL_PATH},
        {"direction that does not capture while captures exist", openingWhite, 4, 3, 5, 2,
         Board::MOVE_ON_ILLEGAL_PATH},
        {"no line in that direction", quietBoard, 1, 4, 0, 3, Board::MOVE_ON_ILLEGAL_PATH},
        {"capturing pawn continuing without capture",
         [] {
             // (2,3) is a free neighbour, but after a capture the pawn may go on only by
             // capturing, and its one capture is N.
             Board b = chainBoard();
             EXPECT_EQ(b.move(1, 2, 2, 2), 0);
             return b;
         },
         2, 2, 2, 3, Board::MOVE_ON_ILLEGAL_PATH},
        {"onto a pawn of one's own, inactive pawn", openingWhite, 0, 4, 0, 3,
         Board::MOVE_ON_OCCUPIED_POSITION},
        {"pawn of the other player", openingWhite, 3, 2, 4, 2, Board::MOVE_INACTIVE_PAWN},
        {"white pawn that cannot capture while others can", openingWhite, 3, 4, 4, 4,
         Board::MOVE_ON_OCCUPIED_POSITION},
        {"empty starting point", quietBoard, 5, 2, 5, 3, Board::MOVE_INACTIVE_PAWN},
        {"free step of a pawn that cannot capture while another can",
         [] {
             // White on (1,2) can step E and take (3,2), so capturing is compulsory. The pawn on
             // (6,4) is not active, and its free step to (6,3) is refused.
             Board b = drawnBoard({
                 ".........",
                 ".........",
                 ".w.b.....",
                 ".........",
                 "......w..",
             });
             b.switchPlayer(1);
             return b;
         },
         6, 4, 6, 3, Board::MOVE_INACTIVE_PAWN},
        {"second move after a move without capture, though it could capture now",
         [] {
             Board b = quietBoard();
             EXPECT_EQ(b.move(1, 4, 2, 4), 0);
             // These two checks show that the pawn is active and has a capture N, so the refusal
             // that follows can come only from the earlier move without capture.
             EXPECT_NE(b.getPawnAt(2, 4) & Board::PAWN_IS_ACTIVE, 0u);
             EXPECT_NE(b.finalPath(2, 4) & N, 0);
             return b;
         },
         2, 4, 2, 3, Board::MOVE_TWICE_WITH_NO_CAPTURE},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = c.setup();
        // The copy holds the state to compare with, and the log is attached after the set-up so
        // that the set-up's moves are not recorded. A refusal must leave both untouched: an equal
        // state and no event.
        const Board before = b;
        EventLog events(b);
        EXPECT_EQ(b.move(c.fromCol, c.fromRow, c.toCol, c.toRow), c.expected);
        EXPECT_EQ(b.state(), before.state());
        EXPECT_EQ(events.take(), "");
    }
}

// Without a pending choice no point is marked, so even (3,2), which a step to the centre would
// mark, is refused. With one pending, (2,2) lies next to the marked (3,2) but is not marked
// itself.
TEST(MoveRefusals, CaptureChoiceOnUnmarkedPoint) {
    Board idle = openingWhite();
    const Board idleBefore = idle;
    EXPECT_EQ(idle.chooseCapture(3, 2), Board::CAPTURE_NON_MARKED_PAWN);
    EXPECT_EQ(idle.state(), idleBefore.state());

    Board waiting = openingWhite();
    ASSERT_EQ(waiting.move(5, 2, 4, 2), 0);
    const Board before = waiting;
    EventLog events(waiting);
    EXPECT_EQ(waiting.chooseCapture(2, 2), Board::CAPTURE_NON_MARKED_PAWN);
    // A direction of 0 is the choice in its other form, so it answers with the capture code and
    // not with one of the move codes.
    EXPECT_EQ(waiting.move(4, 1, 0), Board::CAPTURE_NON_MARKED_PAWN);
    EXPECT_EQ(waiting.state(), before.state());
    // A wrong answer does not use up the choice; the player can still name a marked pawn.
    EXPECT_TRUE(waiting.doubleCaptureEngaged());
    EXPECT_EQ(events.take(), "");
}

// N from (4,3) and the target (4,2) are the same step, and the whole states must agree afterwards,
// not just the result codes.
TEST(MoveStepForm, DirectionsMatchTheCoordinateForm) {
    Board a = openingWhite(), b = openingWhite();
    EXPECT_EQ(a.move(4, 3, N), 0);
    EXPECT_EQ(b.move(4, 3, 4, 2), 0);
    EXPECT_EQ(a.state(), b.state());
    // Off the board and non-directions are refused, never carried out.
    Board c = openingWhite();
    const Board before = c;
    EXPECT_EQ(c.move(8, 4, Board::DIRECTION_SE), Board::MOVE_OUT_BOARD);
    // 3 has two bits set and is not a direction. computeInverseDirection() gives (0,0) for it, a
    // true neighbour of (1,1), so trusting that point would turn bad input into a step NW.
    EXPECT_EQ(c.move(1, 1, uint8_t{3}), Board::MOVE_ON_DIRTY_DIRECTION);
    EXPECT_EQ(c.state(), before.state());
}

TEST(Chains, PawnGoesOnCapturingAndStopsAtItsLimits) {
    Board b = chainBoard();
    EventLog events(b);
    ASSERT_EQ(b.move(1, 2, 2, 2), 0);
    EXPECT_EQ(pawnAt(b, 3, 2), 0u);
    // The whole word is compared: the point the pawn left holds the dirty flag and nothing else,
    // neither a pawn nor an active or capture bit.
    EXPECT_EQ(b.getPawnAt(1, 2), Board::POSITION_IS_DIRTY);
    EXPECT_EQ(b.finalPath(2, 2), N);
    ASSERT_EQ(b.move(2, 2, N), 0);
    EXPECT_EQ(pawnAt(b, 2, 0), 0u);
    ASSERT_EQ(b.move(2, 1, E), 0);
    EXPECT_EQ(pawnAt(b, 4, 1), 0u);
    EXPECT_EQ(b.moveCount, 3);
    // In each of the three steps the capture comes before the update, the move and the rotation.
    // The number after # is the move count, which rises from 1 to 3 within the turn.
    EXPECT_EQ(events.take(), "T32 U M1222 R12@0#1 T20 U M2221 R22@90#2 T41 U M2131 R21@0#3");
    // Nothing left to capture: the pawn is done, the turn can only end.
    EXPECT_EQ(b.finalPath(3, 1), 0);
    // (3,0) is an empty neighbour, but with no capture left the chain is over and an ordinary step
    // is not allowed.
    EXPECT_EQ(b.move(3, 1, 3, 0), Board::MOVE_ON_ILLEGAL_PATH);
    b.switchPlayer();
    EXPECT_EQ(b.CurrentPlayer(), 2);
    EXPECT_EQ(events.take(), "U P2");
}

// The step E to (2,2) takes (0,2) by withdrawal, as (3,2) ahead is empty. Another E would face
// (4,2), and finalPath() reports it because it looks just at captures. move() applies the rule
// against repeating a direction, so the two can disagree.
TEST(Chains, SameDirectionTwiceIsRefused) {
    Board b = drawnBoard({
        ".........",
        ".........",
        "bw..b....",
        ".........",
        ".........",
    });
    b.switchPlayer(1);
    ASSERT_EQ(b.move(1, 2, 2, 2), 0);  // withdrawal from (0,2)
    EXPECT_EQ(pawnAt(b, 0, 2), 0u);
    EXPECT_EQ(b.finalPath(2, 2), E);  // approach on (4,2), but in the same direction
    EXPECT_EQ(b.move(2, 2, 3, 2), Board::MOVE_ON_DIRTY_DIRECTION);
}

TEST(Chains, CaptureIntoTheLeftPointIsActiveButRefused) {
    // Approach E on (3,2) and withdrawal from (0,2): the player keeps (0,2)
    // standing, which the pawn could now only approach through the point it left.
    Board b = drawnBoard({
        ".........",
        ".........",
        "bw.b.....",
        ".........",
        ".........",
    });
    b.switchPlayer(1);
    ASSERT_EQ(b.move(1, 2, E), 0);
    ASSERT_EQ(b.chooseCapture(3, 2), 0);
    // W leads back to (1,2), which faces the spared (0,2), so finalPath() still names it. The
    // active flag follows the same view: an active pawn in a chain is no proof that a legal move
    // is left.
    EXPECT_EQ(b.finalPath(2, 2), W);
    EXPECT_NE(b.getPawnAt(2, 2) & Board::PAWN_IS_ACTIVE, 0u);
    EXPECT_EQ(b.move(2, 2, W), Board::MOVE_ON_DIRTY_POSITION);
}

// At the opening (3,3), (5,3) and (5,2) could capture as well. After the first move they must lose
// their flag, or a second pawn could move in the same turn.
TEST(Chains, OnlyTheMovedPawnStaysActive) {
    Board b = openingWhite();
    ASSERT_EQ(b.move(4, 3, 4, 2), 0);
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (c != 4 || r != 2) {
                EXPECT_EQ(b.getPawnAt(c, r) & Board::PAWN_IS_ACTIVE, 0u);
            }
}

// The same two steps are played each time. With white as master the second is refused; with black
// as master, 2, white may chain as usual.
TEST(VelaLimit, MasterMovesOncePerTurnTheOtherChains) {
    Board master = chainBoard();
    master.velaMasterPlayer = 1;
    ASSERT_EQ(master.move(1, 2, 2, 2), 0);
    EXPECT_EQ(master.move(2, 2, N), Board::MOVE_ON_DIRTY_POSITION);

    Board other = chainBoard();
    other.velaMasterPlayer = 2;
    ASSERT_EQ(other.move(1, 2, 2, 2), 0);
    EXPECT_EQ(other.move(2, 2, N), 0);

    // The match series names the master from an onBoardUpdated handler, in the
    // middle of a move; the limit holds from the next operation on.
    Board named = chainBoard();
    auto survey = named.onBoardUpdated.subscribe([&] { named.velaMasterPlayer = 1; });
    ASSERT_EQ(named.move(1, 2, 2, 2), 0);
    EXPECT_EQ(named.move(2, 2, N), Board::MOVE_ON_DIRTY_POSITION);
}

// Each refusal leaves the state equal and the log empty. The argument is read by its low two bits:
// 3 names both players and is refused, while 5 gives 1, white, who is already to move.
TEST(Turns, RefusedSwitchesDoNothing) {
    struct Case {
        const char* name;
        std::function<Board()> setup;
        std::function<void(Board&)> call;
    };
    const Case cases[] = {
        {"no turn yet, no player given", openingBoard, [](Board& b) { b.switchPlayer(); }},
        {"none", openingBoard, [](Board& b) { b.switchPlayer(0); }},
        {"both", openingBoard, [](Board& b) { b.switchPlayer(3); }},
        {"white has not moved", openingWhite, [](Board& b) { b.switchPlayer(2); }},
        {"same player after a move",
         [] {
             Board b = openingWhite();
             EXPECT_EQ(b.move(4, 3, 4, 2), 0);
             return b;
         },
         [](Board& b) { b.switchPlayer(1); }},
        {"same player in the high bits",
         [] {
             Board b = openingWhite();
             EXPECT_EQ(b.move(4, 3, 4, 2), 0);
             return b;
         },
         [](Board& b) { b.switchPlayer(5); }},
        {"choice pending",
         [] {
             Board b = openingWhite();
             EXPECT_EQ(b.move(5, 2, 4, 2), 0);
             return b;
         },
         [](Board& b) { b.switchPlayer(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = c.setup();
        const Board before = b;
        EventLog events(b);
        c.call(b);
        EXPECT_EQ(b.state(), before.state());
        EXPECT_EQ(events.take(), "");
    }
}

TEST(Turns, AcceptedSwitchClearsTheTurn) {
    Board b = openingWhite();
    ASSERT_EQ(b.move(5, 2, 4, 2), 0);
    ASSERT_EQ(b.chooseCapture(6, 2), 0);
    // Sets a selection for the switch to clear; without it the check on lastCol below would also
    // pass if the switch ignored it.
    b.selectPawnAt(4, 2);
    EventLog events(b);
    b.switchPlayer(6);  // the low two bits name black
    EXPECT_EQ(events.take(), "U P2");
    EXPECT_EQ(b.CurrentPlayer(), 2);
    EXPECT_EQ(b.moveCount, 0);
    EXPECT_EQ(b.lastDirection, 0);
    EXPECT_EQ(b.lastCol, -1);
    EXPECT_FALSE(b.movedWithoutCapture);
    // The marks that belong to one turn: the selected pawn and the point status. Any left over
    // would refuse or allow steps in black's turn because of white's.
    constexpr uint32_t kTurnBits = Board::PAWN_IS_SELECTED | Board::MASK_POS_STATUS;
    for (const auto& line : b.board)
        for (uint32_t w : line) EXPECT_EQ(w & kTurnBits, 0u);
    // Black now has its own choice of pawns, and white none.
    int active = 0;
    // Counts the active pawns and checks the colour of each. Requiring at least one keeps the
    // colour check from passing on a board with none.
    for (const auto& line : b.board)
        for (uint32_t w : line)
            if (w & Board::PAWN_IS_ACTIVE) {
                ++active;
                EXPECT_EQ(w & Board::MASK_PAWN, Board::PAWN_IS_BLACK);
            }
    EXPECT_GT(active, 0);
}

// The answer is simply whether the current player differs from nonHumanPlayer. After the switch
// both are 2, so it is false; with the field back at 0, player 2 counts as human again.
TEST(Turns, IsHumanFollowsTheNonHumanColour) {
    Board b = openingBoard();
    b.nonHumanPlayer = 2;
    EXPECT_TRUE(b.isHuman());  // before the first turn: 0 differs from 2
    b.switchPlayer(2);
    EXPECT_FALSE(b.isHuman());
    b.nonHumanPlayer = 0;
    EXPECT_TRUE(b.isHuman());
}

// The winner value goes to the listeners unchanged, and the turn stays open, so it is not this
// call that stops further moves.
TEST(Turns, EndGameOnlyFires) {
    Board b = openingWhite();
    const Board before = b;
    EventLog events(b);
    b.endGame(3);
    EXPECT_EQ(events.take(), "G3");
    EXPECT_EQ(b.state(), before.state());
}

TEST(Selection, MarksOnePointAndDoesNotChangeTheRules) {
    Board b = openingWhite();
    // Selecting does not need an active pawn: this one cannot capture at the opening, yet it gets
    // the flag.
    b.selectPawnAt(0, 4);
    EXPECT_NE(b.getPawnAt(0, 4) & Board::PAWN_IS_SELECTED, 0u);
    b.selectPawnAt(4, 3);
    EXPECT_EQ(b.getPawnAt(0, 4) & Board::PAWN_IS_SELECTED, 0u);
    EXPECT_NE(b.getPawnAt(4, 3) & Board::PAWN_IS_SELECTED, 0u);
    EXPECT_EQ(b.lastCol, 4);
    EXPECT_EQ(b.lastRow, 3);
    b.deselectPawn();
    EXPECT_EQ(b.getPawnAt(4, 3) & Board::PAWN_IS_SELECTED, 0u);
    EXPECT_EQ(b.lastCol, 4);  // the point is kept
    b.selectPawnAt(4, 2);     // an empty point can be selected too
    // The refusal concerns the occupied target (0,3), not that another point is selected; move()
    // does not need its pawn to be selected first.
    EXPECT_EQ(b.move(0, 4, 0, 3), Board::MOVE_ON_OCCUPIED_POSITION);
    EXPECT_EQ(b.move(4, 3, 4, 2), 0);
    // The mover lands on the selected point, and the flag must be gone from there too.
    EXPECT_EQ(b.getPawnAt(4, 2) & Board::PAWN_IS_SELECTED, 0u);
}

TEST(Turns, StuckPlayerCanNeitherMoveNorPass) {
    // Black's only pawn is walled in by white pawns it cannot capture.
    Board b = drawnBoard({
        "bw.......",
        "ww.......",
        ".........",
        ".........",
        ".........",
    });
    b.switchPlayer(2);
    // Active although it has no legal step: with no capture on the board the flag does not promise
    // a free neighbour. E, S and SE, its three directions on the board, are held by white.
    EXPECT_NE(b.getPawnAt(0, 0) & Board::PAWN_IS_ACTIVE, 0u);
    // Runs through the eight direction bits from 1 to 128. The next shift gives 256, which the
    // cast cuts to 0, and that ends the loop.
    for (uint8_t d = 1; d != 0; d = static_cast<uint8_t>(d << 1)) EXPECT_NE(b.move(0, 0, d), 0);
    // A switch needs a move first, and none was possible, so black stays to move.
    b.switchPlayer();
    EXPECT_EQ(b.CurrentPlayer(), 2);
}
