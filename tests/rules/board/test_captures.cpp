// Capture resolution: approach, withdrawal, the pending choice, the vela limit
// on lines and the order in which pawns disappear.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>

#include "TestBoards.h"
#include "rules/board/Board.h"
#include "rules/board/Board4.h"

namespace {

using Point = std::pair<int, int>;

// Holds the pawns of both lines while a choice is pending; the flag alone does not say which line
// a pawn belongs to.
std::set<Point> marked(const Board& b) {
    std::set<Point> out;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (b.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE) out.insert({c, r});
    return out;
}

// The switch is needed because a board without a turn has no active pawns, and a move from an
// inactive pawn is refused.
Board openingWhite() {
    Board b = openingBoard();
    b.switchPlayer(1);
    return b;
}

// White (1,2) steps E: approach line (3,2),(4,2),(5,2); withdrawal line (0,2).
Board approachTriple() {
    Board b = drawnBoard({
        ".........",
        ".........",
        "bw.bbb...",
        ".........",
        "........w",
    });
    b.switchPlayer(1);
    return b;
}

// White (4,2) steps E: withdrawal line (3,2),(2,2),(1,2); approach line (6,2).
Board withdrawalTriple() {
    Board b = drawnBoard({
        ".........",
        ".........",
        ".bbbw.b..",
        ".........",
        "w........",
    });
    b.switchPlayer(1);
    return b;
}

}  // namespace

// A step N from (4,3) to (4,2) approaches the line (4,1), (4,0). The far pawn (4,0) goes first,
// then (4,1), then the update, the move and the rotation, which carries the starting point, the
// angle 90 and the move number 1. Listeners rely on this order.
TEST(Approach, LineGoesFarEndFirstBeforeThePawnMoves) {
    Board b = openingWhite();
    EventLog events(b);
    std::string seenFrom;
    auto probe = b.onPawnTaken.subscribe([&](int, int) {
        // The moving pawn is still on its starting point while pawns go.
        seenFrom += std::to_string(pawnAt(b, 4, 3));
    });
    ASSERT_EQ(b.move(4, 3, 4, 2), 0);
    EXPECT_EQ(events.take(), "T40 T41 U M4342 R43@90#1");
    // One digit per taken pawn: both times (4,3) still reads 1, white. Moving the pawn before the
    // captures would give "00".
    EXPECT_EQ(seenFrom, "11");
    EXPECT_EQ(pawnAt(b, 4, 1), 0u);
    EXPECT_EQ(pawnAt(b, 4, 0), 0u);
    EXPECT_EQ(b.countPawn(2), 20);
    // Behind the mover, at (4,4), stands a white pawn, so there is no withdrawal line and nothing
    // to choose.
    EXPECT_FALSE(b.doubleCaptureEngaged());
}

// White, player 1, is the mover in each case. As vela master it takes just the nearest pawn,
// (4,1), leaving 21. With 0 or 2 in the field the limit does not touch white, and both pawns go.
TEST(Approach, VelaLimitOnTheLine) {
    struct Case {
        uint32_t vela;
        int blackLeft;
        const char* events;
    };
    const Case cases[] = {
        {0, 20, "T40 T41"},
        {1, 21, "T41"},      // the vela master takes one pawn
        {2, 20, "T40 T41"},  // captures against the vela master take the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vela);
        Board b = openingWhite();
        // Set after the turn has begun: the move reads the field when it runs, so no new switch is
        // needed.
        b.velaMasterPlayer = c.vela;
        std::string taken;
        auto s = b.onPawnTaken.subscribe([&](int col, int row) {
            taken += (taken.empty() ? "T" : " T") + std::to_string(col) + std::to_string(row);
        });
        ASSERT_EQ(b.move(4, 3, 4, 2), 0);
        EXPECT_EQ(b.countPawn(2), c.blackLeft);
        EXPECT_EQ(taken, c.events);
    }
}

// The mover goes E from (2,2) to (3,2), so the line behind it is (1,2), (0,2), taken from the far
// end. Ahead, (4,2) is empty, so there is no approach and the capture needs no choice.
TEST(Withdrawal, LineBehindTheMoverGoes) {
    Board b = drawnBoard({
        ".........",
        ".........",
        "bbw..w...",
        ".........",
        ".........",
    });
    b.switchPlayer(1);
    // finalPath() names the direction the pawn steps in, E, not the side on which the captured
    // line lies.
    EXPECT_EQ(b.finalPath(2, 2), Board::DIRECTION_E);
    EventLog events(b);
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    EXPECT_EQ(events.take(), "T02 T12 U M2232 R22@0#1");
    EXPECT_EQ(b.countPawn(2), 0);
}

// A line runs from its first black pawn until the edge, an empty point or a white pawn. In the
// own-colour case the mover reaches (1,3) and takes (2,3) and (3,3); white on (4,3) ends the line,
// so black on (5,3) stays.
TEST(Lines, StopAtEdgeEmptyPointAndOwnColour) {
    struct Case {
        const char* name;
        std::array<const char*, 5> rows;
        int col, row;
        uint8_t direction;
        int blackLeft;
        Point firstKept;  // the black pawn just past the line's end, if any
    };
    const Case cases[] = {
        {"edge",
         {"....b....", "....b....", ".........", "....w....", "........b"},
         4,
         3,
         Board::DIRECTION_N,
         1,
         {8, 4}},
        {"empty point",
         {".........", ".........", ".........", ".........", "w.bb.b..."},
         0,
         4,
         Board::DIRECTION_E,
         1,
         {5, 4}},
        {"own colour",
         {".........", ".........", ".........", "w.bbwb...", "........."},
         0,
         3,
         Board::DIRECTION_E,
         1,
         {5, 3}},
        {"diagonal",
         {"b........", ".b.......", "..b......", ".........", "....w...."},
         4,
         4,
         Board::DIRECTION_NW,
         0,
         {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = drawnBoard(c.rows);
        b.switchPlayer(1);
        ASSERT_EQ(b.move(c.col, c.row, c.direction), 0);
        EXPECT_FALSE(b.doubleCaptureEngaged());
        EXPECT_EQ(b.countPawn(2), c.blackLeft);
        // The diagonal case takes every black pawn, (2,2), (1,1) and (0,0), so it gives (-1,-1) to
        // say that there is no survivor to look up.
        if (c.firstKept.first >= 0) {
            EXPECT_EQ(pawnAt(b, c.firstKept.first, c.firstKept.second), Board::PAWN_IS_BLACK);
        }
    }
}

// White on (5,2) steps W to (4,2), which approaches (3,2) and withdraws from (6,2). Both are
// marked, and the board waits until one is named; either may be.
TEST(Choice, BothKindsWaitThenEitherLineCanBeTaken) {
    struct Case {
        int col, row;
        bool viaStepForm;
        Point removed, kept;
    };
    const Case cases[] = {
        {3, 2, false, {3, 2}, {6, 2}},  // the approach line
        {6, 2, false, {6, 2}, {3, 2}},  // the withdrawal line
        {3, 2, true, {3, 2}, {6, 2}},   // move(col, row, 0) is the same choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + (c.viaStepForm ? " step form" : ""));
        Board b = openingWhite();
        EventLog events(b);
        ASSERT_EQ(b.move(5, 2, 4, 2), 0);
        // No pawn is taken yet, but the mover already stands on its new point: the move is
        // complete and just the capture is postponed.
        EXPECT_EQ(events.take(), "U M5242 R52@180#1");
        EXPECT_TRUE(b.doubleCaptureEngaged());
        EXPECT_EQ(marked(b), (std::set<Point>{{3, 2}, {6, 2}}));
        EXPECT_EQ(b.countPawn(2), 22);

        // A direction of 0 means no step, so move() passes the point on as the answer to the
        // pending choice.
        const int result =
            c.viaStepForm ? b.move(c.col, c.row, uint8_t{0}) : b.chooseCapture(c.col, c.row);
        ASSERT_EQ(result, 0);
        const std::string p = std::to_string(c.col) + std::to_string(c.row);
        // No move or rotation event follows, since those fired with the step itself. The update
        // comes last, after the marks are cleared.
        EXPECT_EQ(events.take(), "T" + p + " C" + p + " U");
        EXPECT_FALSE(b.doubleCaptureEngaged());
        EXPECT_TRUE(marked(b).empty());
        EXPECT_EQ(pawnAt(b, c.removed.first, c.removed.second), 0u);
        EXPECT_EQ(pawnAt(b, c.kept.first, c.kept.second), Board::PAWN_IS_BLACK);
        EXPECT_EQ(b.countPawn(2), 21);
        // Afterwards only the pawn that moved may be active.
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int col = 0; col < Board::colsCount; ++col)
                if (col != 4 || r != 2) {
                    EXPECT_EQ(b.getPawnAt(col, r) & Board::PAWN_IS_ACTIVE, 0u);
                }
    }
}

// The order depends on the named pawn: first the pawns beyond it in the direction of the step,
// then those on the other side, each side from its far end, and the named pawn last. After a step
// E, naming (4,2) in (3,2) to (5,2) gives 52, 32, 42; naming (3,2) gives 52, 42, 32.
TEST(Choice, NamingAnyPawnTakesTheWholeMarkedLine) {
    struct Case {
        const char* name;
        Board (*setup)();
        int fromCol, fromRow;
        int col;  // the named pawn, on row 2
        const char* taken;
        int blackLeft;
    };
    const Case cases[] = {
        {"approach, middle", approachTriple, 1, 2, 4, "T52 T32 T42", 1},
        {"approach, first", approachTriple, 1, 2, 3, "T52 T42 T32", 1},
        {"approach, last", approachTriple, 1, 2, 5, "T32 T42 T52", 1},
        {"withdrawal, middle", withdrawalTriple, 4, 2, 2, "T32 T12 T22", 1},
        {"withdrawal, first", withdrawalTriple, 4, 2, 3, "T12 T22 T32", 1},
        {"withdrawal, last", withdrawalTriple, 4, 2, 1, "T32 T22 T12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = c.setup();
        ASSERT_EQ(b.move(c.fromCol, c.fromRow, Board::DIRECTION_E), 0);
        ASSERT_TRUE(b.doubleCaptureEngaged());
        // Three pawns of the long line and one of the other. Taking the long line therefore leaves
        // one black pawn, whichever of its three is named.
        EXPECT_EQ(marked(b).size(), 4u);
        std::string taken;
        auto s = b.onPawnTaken.subscribe([&](int col, int row) {
            taken += (taken.empty() ? "T" : " T") + std::to_string(col) + std::to_string(row);
        });
        ASSERT_EQ(b.chooseCapture(c.col, 2), 0);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(b.countPawn(2), c.blackLeft);
    }
}

// The limit already applies to the marking: one pawn per line, the nearest to the mover. The
// choice can then remove no more than that, so black goes from 4 to 3, and (4,2) survives although
// it stands directly behind the pawn taken.
TEST(Choice, VelaMasterMarksAndTakesOnlyFirstPawns) {
    Board b = approachTriple();
    b.velaMasterPlayer = 1;
    ASSERT_EQ(b.move(1, 2, Board::DIRECTION_E), 0);
    EXPECT_EQ(marked(b), (std::set<Point>{{3, 2}, {0, 2}}));
    ASSERT_EQ(b.chooseCapture(3, 2), 0);
    EXPECT_EQ(b.countPawn(2), 3);
    EXPECT_EQ(pawnAt(b, 4, 2), Board::PAWN_IS_BLACK);
    EXPECT_EQ(pawnAt(b, 0, 2), Board::PAWN_IS_BLACK);
}

TEST(Choice, CopyWithoutDirectionTakesOnlyTheNamedPawn) {
    // An evaluation copy of a waiting board keeps the marks but not the turn.
    struct Case {
        const char* name;
        Board (*setup)();
        int fromCol, fromRow;
        uint8_t direction;
        int col, row;  // the named pawn
        int blackLeft;
    };
    const Case cases[] = {
        {"middle of an approach line", approachTriple, 1, 2, Board::DIRECTION_E, 4, 2, 3},
        // (0,0) is marked too and is the point that a direction of 0 would
        // wrongly lead to from (1,1).
        {"next to the corner",
         [] {
             Board b = drawnBoard({
                 "b........",
                 ".b.......",
                 ".........",
                 "...w.....",
                 "....b....",
             });
             b.switchPlayer(1);
             return b;
         },
         3, 3, Board::DIRECTION_NW, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board waiting = c.setup();
        ASSERT_EQ(waiting.move(c.fromCol, c.fromRow, c.direction), 0);
        ASSERT_TRUE(waiting.doubleCaptureEngaged());
        Board copy = waiting;
        // Without the last direction the board cannot tell how the line runs, so just the named
        // pawn may go. In the corner case that leaves 2 of 3, with (0,0) still standing.
        copy.lastDirection = 0;
        // The choice still succeeds with this flag off, so it depends on the mark on the named
        // point, not on the flag.
        copy.isWaitingCapture = false;
        std::string taken;
        auto s = copy.onPawnTaken.subscribe(
            [&](int col, int row) { taken += std::to_string(col) + std::to_string(row); });
        ASSERT_EQ(copy.chooseCapture(c.col, c.row), 0);
        EXPECT_EQ(taken, std::to_string(c.col) + std::to_string(c.row));
        EXPECT_EQ(copy.countPawn(2), c.blackLeft);
        // The marks of the pawns that were spared must go as well, or a second choice could still
        // take them.
        EXPECT_TRUE(marked(copy).empty());
    }
}

// After the withdrawal the pawn on (2,2) still faces the triple from (3,2). W would withdraw from
// it but leads to the point it left, and E repeats the last direction. Neither is allowed, so the
// turn can only be passed on, which works because a move was made.
TEST(Choice, ChainGoesOnAfterTheChoice) {
    Board b = approachTriple();
    ASSERT_EQ(b.move(1, 2, Board::DIRECTION_E), 0);
    ASSERT_EQ(b.chooseCapture(0, 2), 0);  // withdrawal: the triple stays
    // Its only capture left is a withdrawal from the triple, back into the point
    // it has left.
    EXPECT_EQ(b.finalPath(2, 2), Board::DIRECTION_W);
    EXPECT_EQ(b.move(2, 2, Board::DIRECTION_W), Board::MOVE_ON_DIRTY_POSITION);
    EXPECT_EQ(b.move(2, 2, Board::DIRECTION_E), Board::MOVE_ON_DIRTY_DIRECTION);
    b.switchPlayer();
    EXPECT_EQ(b.CurrentPlayer(), 2);
}

TEST(EventOrder, EachOperationFiresInItsOrder) {
    // Board4 itself: reset, switch, moves, choice, end of game.
    Board4& b = Board4::getInstance();
    // reset() keeps this field, so a 1 left behind would shorten "T40 T41" below to "T41".
    b.velaMasterPlayer = 0;
    EventLog events(b);
    b.reset();
    EXPECT_EQ(events.take(), "U X");
    b.switchPlayer(1);
    EXPECT_EQ(events.take(), "U P1");
    ASSERT_EQ(b.move(5, 2, 4, 2), 0);  // both kinds
    EXPECT_EQ(events.take(), "U M5242 R52@180#1");
    ASSERT_EQ(b.chooseCapture(3, 2), 0);
    EXPECT_EQ(events.take(), "T32 C32 U");
    b.switchPlayer();
    EXPECT_EQ(events.take(), "U P2");
    b.endGame(2);
    EXPECT_EQ(events.take(), "G2");
    b.reset();
    EXPECT_EQ(events.take(), "U X");
    b.switchPlayer(1);
    ASSERT_EQ(b.move(4, 3, 4, 2), 0);  // one kind
    // Two operations are read at once: "U P1" belongs to the switch, the rest to the move.
    EXPECT_EQ(events.take(), "U P1 T40 T41 U M4342 R43@90#1");
    b.switchPlayer();
    events.take();
    // Black has a capture, so no quiet move is possible; use a quiet board for that.
    Board quiet = drawnBoard({
        ".........",
        ".........",
        ".........",
        ".........",
        ".w......b",
    });
    quiet.switchPlayer(1);
    EventLog quietEvents(quiet);
    // A step without capture fires the same update, move and rotation, with no taken pawns before
    // them. Black on (8,4) is too far away to be captured.
    ASSERT_EQ(quiet.move(1, 4, Board::DIRECTION_N), 0);
    EXPECT_EQ(quietEvents.take(), "U M1413 R14@90#1");
    // Returns the shared board to the opening for later users.
    b.reset();
}
