// Touch input on the board points: drags, taps, capture choices, the
// end-of-turn controls and the filters of a side played elsewhere.
#include <cmath>
#include <numbers>

#include "BoardFixture.h"
#include "board_view/SpotOnline.h"
#include "engine/core/Log.h"

using engine::Vec2;

namespace {

// White alone in the middle of an otherwise empty centre: every white pawn
// is active (no capture anywhere), and (4, 2) may step in all eight directions.
const Drawing kLoneWhite = {
    "b........", ".........", "....w....", ".........", ".........",
};

// Angles run counter-clockwise from east with y up, so 90 degrees gives (0, length), which is
// north on the board. polar(30, 100) is about (86.6, 50).
Vec2 polar(double degrees, double length) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {static_cast<float>(length * std::cos(a)), static_cast<float>(length * std::sin(a))};
}

}  // namespace

using TouchInput = BoardFixture;

// Presses, moves and releases one by one instead of calling drag(), so that the state in between
// can be checked: the selection bit, the lifted picture, the hidden point picture and the beads of
// the band.
TEST_F(TouchInput, DraggingAnActivePawnMovesItAndTheBandFollowsTheFinger) {
    Board4& b = Board4::getInstance();
    b.switchPlayer(1);  // opening: (4, 3) captures (4, 1) and (4, 0) by stepping north
    frame();
    ASSERT_TRUE(b.getPawnAt(4, 3) & Board::PAWN_IS_ACTIVE);

    const Vec2 from = at(4, 3);
    press(from);
    EXPECT_TRUE(b.getPawnAt(4, 3) & Board::PAWN_IS_SELECTED);
    ASSERT_EQ(dragImages(), 1);
    engine::GameObject* lifted = board->findChild("pawn 4 3");
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(lifted->getComponent<engine::Image>()->sprite, "t_pawn_white");
    // The lifted picture lies right under the finger. If it took raycasts, it would be hit itself
    // in place of what is beneath it.
    EXPECT_FALSE(lifted->getComponent<engine::Image>()->raycastTarget);

    // About 80.2 long at 85.7 degrees: inside the accepted lengths for a radius of 64.5 (64.5 to
    // 225.8) and nearest to north, although the finger is slightly off the vertical.
    const Vec2 finger = from + Vec2{6, 80};
    moveTo(from + Vec2{3, 40});
    moveTo(finger);
    frame();
    const auto* liftedRt = lifted->getComponent<engine::RectTransform>();
    EXPECT_AT(liftedRt->position(), finger);
    EXPECT_NEAR(liftedRt->height(), 100.0f, 1e-3) << "the lifted pawn is as tall as its cell";
    EXPECT_FALSE(spot(4, 3).image->enabled()) << "the drag image stands for the held pawn";
    // Bead k at k/8 of the way from the point to the finger, bead 0 on the point.
    for (int k : {0, 4, 7}) {
        // Bead 4 must lie halfway, at (3, 40) from the point, and bead 7 at seven eighths, so no
        // tested bead reaches the finger itself.
        EXPECT_AT(beadPosition(4, 3, k), from + (finger - from) * (k / 8.0f));
    }

    // The board is checked with no frame in between: the release itself makes the move and the
    // capture. Only the pictures and the removal of the lifted object wait for the frame further
    // down.
    release(finger);
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(4, 1), Board::PAWN_IS_NONE) << "approach capture";
    EXPECT_EQ(pawnAt(4, 0), Board::PAWN_IS_NONE);
    EXPECT_EQ(dragImages(), 0);
    EXPECT_EQ(beadPosition(4, 3, 3), Elastic::kParked);
    frame();
    EXPECT_EQ(board->findChild("pawn 4 3"), nullptr);
    EXPECT_TRUE(spot(4, 2).image->enabled());
    EXPECT_EQ(spot(4, 2).image->sprite, "t_pawn_white");
    EXPECT_FALSE(spot(4, 3).image->enabled()) << "the point left is empty";
    // The pawn has changed points, so a leftover selection bit could sit on the old point or the
    // new one; the scan covers the whole board.
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 5; ++r)
            EXPECT_FALSE(b.getPawnAt(c, r) & Board::PAWN_IS_SELECTED) << c << "," << r;
}

TEST_F(TouchInput, DragLengthsFromRadiusToThreeAndAHalfRadiiAreAccepted) {
    // 100 / 1.55 is about 64.5, the shortest drag accepted at the default factor.
    EXPECT_NEAR(spot(4, 2).radius, 100.0f / 1.55f, 1e-3) << "cell height over factor";
    // With a radius of 50 the accepted range is 50 to 3.5 * 50 = 175, both ends included. 49 and
    // 176 fall just outside it.
    struct Case {
        float length;
        bool moves;
    } cases[] = {{49.0f, false}, {50.0f, true}, {120.0f, true}, {175.0f, true}, {176.0f, false}};
    for (const Case& c : cases) {
        setBoard(kLoneWhite, 1);
        spot(4, 2).factor = 2.0f;  // radius 50 exactly: the bounds are exact floats
        // Factor and radius are written together so that they agree: working the radius out again
        // from the cell height of 100 would give the same 50.
        spot(4, 2).radius = 100.0f / 2.0f;
        frame();
        drag(4, 2, {c.length, 0});
        // Both points are checked, so a pawn that was copied or lost shows up as well as one that
        // did not move.
        EXPECT_EQ(pawnAt(5, 2), c.moves ? Board::PAWN_IS_WHITE : Board::PAWN_IS_NONE) << c.length;
        EXPECT_EQ(pawnAt(4, 2), c.moves ? Board::PAWN_IS_NONE : Board::PAWN_IS_WHITE) << c.length;
        EXPECT_EQ(dragImages(), 0) << c.length;
        frame();
        if (!c.moves) {
            EXPECT_TRUE(spot(4, 2).image->enabled()) << "drawn back on its point";
        }
    }
}

TEST_F(TouchInput, DragAnglesChooseTheNearestBoardDirection) {
    // The length of 100 used below is valid for the default radius of about 64.5, so the angle
    // alone decides. Directions are 45 degrees apart, which puts the border between east and
    // north-east at 22.5: 20 goes east, 30 goes north-east.
    struct Case {
        double degrees;
        int col, row;
    } cases[] = {
        {30, 5, 1},    // north-east: nearer 45 than 0
        {20, 5, 2},    // east
        {180, 3, 2},   // straight left
        {90, 4, 1},    // screen up is north
        {-90, 4, 3},   // south
        {-140, 3, 3},  // south-west
        {130, 3, 1},   // north-west
        {-50, 5, 3},   // south-east
    };
    for (const Case& c : cases) {
        // Set up afresh for each case, because the case before has moved the pawn away from (4,
        // 2).
        setBoard(kLoneWhite, 1);
        frame();
        drag(4, 2, polar(c.degrees, 100));
        EXPECT_EQ(pawnAt(c.col, c.row), Board::PAWN_IS_WHITE) << c.degrees << " degrees";
        EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_NONE) << c.degrees << " degrees";
    }
    // Both ends of the table are west; halfway between two directions takes the lower index.
    EXPECT_EQ(Spot::nearestDirection(-Spot::kPi), 0);
    EXPECT_EQ(Spot::nearestDirection(Spot::kPi), 8);
    // Entries are a quarter of pi apart, starting with -pi at index 0, so index 4 is east. pi/8
    // ties between 4 and 5 and gives 4; -pi/8 ties between 3 and 4 and gives 3.
    EXPECT_EQ(Spot::nearestDirection(Spot::kPi / 8), 4);
    EXPECT_EQ(Spot::nearestDirection(-Spot::kPi / 8), 3);
}

TEST_F(TouchInput, RefusedTouchesChangeNothingAndLeaveNoDragImage) {
    // Each case is refused for a different reason: the wrong colour, a step that leaves the board,
    // and the duty to capture. In the last one (2, 2) can take (3, 2) by stepping away to the
    // west, which leaves (0, 2) inactive.
    struct Case {
        const char* what;
        Drawing rows;
        int col, row;
        Vec2 by;
    } cases[] = {
        {"a pawn of the player not to move", kLoneWhite, 0, 0, {0, -100}},
        {"off the top row",
         {"....w....", ".........", ".........", ".........", "b........"},
         4,
         0,
         {0, 100}},
        {"an inactive pawn (another one captures)",
         {".........", ".........", "w.wb.....", ".........", "........b"},
         0,
         2,
         {100, 0}},
    };
    for (const Case& c : cases) {
        setBoard(c.rows, 1);
        frame();
        // Cells hold the flag bits beside the pawn, so comparing whole grids also demands that a
        // selection made by the press is gone after the release.
        const CellGrid before = Board4::getInstance().board;
        const bool active = before[c.row][c.col] & Board::PAWN_IS_ACTIVE;
        drag(c.col, c.row, c.by);
        EXPECT_EQ(Board4::getInstance().board, before) << c.what;
        EXPECT_EQ(dragImages(), 0) << c.what;
        EXPECT_EQ(Board4::getInstance().moveCount, 0) << c.what;
        frame();
        EXPECT_TRUE(spot(c.col, c.row).image->enabled()) << c.what;
        if (!active) {
            EXPECT_FALSE(Board4::getInstance().getPawnAt(c.col, c.row) & Board::PAWN_IS_SELECTED)
                << c.what << ": not even selected";
        }
    }
}

// The selection is a bit in the board's own cells, not state kept by the points, so scanning the
// grid finds a waiting pawn wherever it is. The scan stops at the first one.
bool anySelected() {
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (Board4::getInstance().getPawnAt(c, r) & Board::PAWN_IS_SELECTED) return true;
    return false;
}

// Two taps make one move. The first leaves the selection bit set after the finger has gone; the
// second, on an empty neighbour, plays the step and clears the bit.
TEST_F(TouchInput, ATappedPawnWaitsMarkedOnItsPointAndATappedNeighbourReceivesIt) {
    Board4& b = Board4::getInstance();
    setBoard(kLoneWhite, 1);
    frame();
    tap(at(4, 2));
    frame();
    EXPECT_TRUE(b.getPawnAt(4, 2) & Board::PAWN_IS_SELECTED) << "waiting for its destination";
    EXPECT_EQ(dragImages(), 0) << "nothing follows the finger";
    EXPECT_TRUE(spot(4, 2).image->enabled()) << "drawn on its own point";
    EXPECT_TRUE(mark(4, 2).image->enabled());
    EXPECT_EQ(mark(4, 2).image->sprite, "t_selected");
    EXPECT_EQ(mark(4, 2).gameObject().getComponent<engine::RectTransform>()->localScale,
              (Vec2{Status::kSelectedScale, Status::kSelectedScale}))
        << "the halo reaches past the pawn";
    EXPECT_EQ(beadPosition(4, 2, 4), Elastic::kParked) << "no band for a tap";

    tap(at(5, 1));  // north-east, empty
    EXPECT_EQ(pawnAt(5, 1), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_NONE);
    // Only the second tap counts as a move; selecting the pawn costs nothing.
    EXPECT_EQ(b.moveCount, 1);
    EXPECT_FALSE(anySelected());
    frame();
    EXPECT_FALSE(mark(5, 1).image->enabled()) << "no mark once it has moved";
}

TEST_F(TouchInput, ASecondTapElsewhereTakesTheWaitingPawnBack) {
    // Two white pawns, both active (nothing to capture), and a black one.
    const Drawing rows = {"b........", ".........", "....w....", ".........", "w........"};
    // Whatever the second tap hits, no pawn moves. It either clears the selection or hands it to
    // another pawn that may move.
    struct Case {
        const char* what;
        Vec2 where;                    // the second tap
        int selectedCol, selectedRow;  // the pawn waiting after it; -1: none
    };
    // The frame case taps 80 below the centre of the last row, past the 50 at which that row's
    // cells end.
    const float cell = 100.0f;
    const Case cases[] = {
        {"the same pawn again", at(4, 2), -1, -1},
        {"an empty point two steps away", at(6, 2), -1, -1},
        {"a pawn of the other colour", at(0, 0), -1, -1},
        {"the board's frame beyond the last row", at(4, 4) + Vec2{0, -0.8f * cell}, -1, -1},
        {"the other active pawn", at(0, 4), 0, 4},
    };
    for (const Case& c : cases) {
        setBoard(rows, 1);
        frame();
        tap(at(4, 2));
        ASSERT_TRUE(Board4::getInstance().getPawnAt(4, 2) & Board::PAWN_IS_SELECTED) << c.what;
        // Taken while (4, 2) is selected, so its cell carries the selection bit. That is why the
        // pawn bits alone are compared below: whole cells would differ once the selection goes.
        const CellGrid before = Board4::getInstance().board;
        tap(c.where);
        frame();
        EXPECT_EQ(Board4::getInstance().moveCount, 0) << c.what << ": nothing moved";
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int col = 0; col < Board::colsCount; ++col) {
                const uint32_t w = Board4::getInstance().getPawnAt(col, r);
                EXPECT_EQ(w & Board::MASK_PAWN, before[r][col] & Board::MASK_PAWN) << c.what;
                // A column of -1 matches no point, so those cases demand that no bit is set
                // anywhere. The last case demands the bit on (0, 4) and nowhere else.
                EXPECT_EQ((w & Board::PAWN_IS_SELECTED) != 0,
                          col == c.selectedCol && r == c.selectedRow)
                    << c.what << " at " << col << "," << r;
            }
        // Holds for the last case too: the halo must leave the old pawn when the selection passes
        // to the other one.
        EXPECT_FALSE(mark(4, 2).image->enabled()) << c.what;
        EXPECT_EQ(dragImages(), 0) << c.what;
    }
}

TEST_F(TouchInput, ATappedPawnCanStillBeDraggedAndTapsPlayAWholeChain) {
    Board4& b = Board4::getInstance();
    setBoard(kLoneWhite, 1);
    frame();
    tap(at(4, 2));
    // The press lands on a pawn that already waits. Tapping it again would drop the selection, but
    // with movement the same press has to become a normal drag.
    drag(4, 2, {100, 0});  // picked up again and dragged east
    EXPECT_EQ(pawnAt(5, 2), Board::PAWN_IS_WHITE) << "the drag moved it";
    EXPECT_FALSE(anySelected());

    // A chain by taps: (2, 2) east takes (4, 2) by approach, then north
    // takes (3, 0) by approach.
    setBoard({"...b.....", ".........", "..w.b....", ".........", "........b"}, 1);
    frame();
    tap(at(2, 2));
    tap(at(3, 2));
    ASSERT_EQ(pawnAt(3, 2), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_NONE);
    frame();  // the point draws its new pawn, which then takes the touch
    tap(at(3, 2));
    tap(at(3, 1));
    EXPECT_EQ(pawnAt(3, 1), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(3, 0), Board::PAWN_IS_NONE);
    // Both steps belong to one turn, so the count goes up per step and not per turn. The black
    // pawn on (8, 4) is untouched by the two captures, so black still has a pawn on the board.
    EXPECT_EQ(b.moveCount, 2);

    // A refused destination (back to a point left this turn) moves nothing.
    frame();
    tap(at(3, 1));
    tap(at(3, 2));
    EXPECT_EQ(pawnAt(3, 1), Board::PAWN_IS_WHITE);
    EXPECT_EQ(b.moveCount, 2);
    EXPECT_FALSE(anySelected());
}

TEST_F(TouchInput, APawnWithNoStepLeftIsNeitherMarkedNorKeptWaiting) {
    // Pawns still active by the board's word but with nowhere to go: a tap
    // takes no selection and draws no halo, and the press draws none either.
    struct Case {
        // In the first case a step without capture ends the movement. In the second (2, 2) takes
        // (4, 2) by approach, and the last black pawn, on (0, 4), is out of reach from (3, 2).
        const char* what;
        Drawing rows;
        std::vector<std::array<int, 4>> steps;
        int col, row;  // the moved pawn, tapped
    } cases[] = {
        {"after a move without capture", kLoneWhite, {{4, 2, 5, 2}}, 5, 2},
        {"after a capture with nothing to follow",
         {".........", ".........", "..w.b....", ".........", "b........"},
         {{2, 2, 3, 2}},
         3,
         2},
    };
    for (const Case& c : cases) {
        setBoard(c.rows, 1);
        Board4& b = Board4::getInstance();
        // Played straight on the board, without touch, so that the tap under test is the first one
        // the points receive.
        for (const auto& s : c.steps) ASSERT_EQ(b.move(s[0], s[1], s[2], s[3]), 0) << c.what;
        frame();
        // Guards the setup: if the pawn could still step, a halo would be right and the checks
        // below would prove nothing.
        ASSERT_FALSE(b.canStepFrom(c.col, c.row)) << c.what;
        // Press and release are split, with a frame after each, to catch a halo that flashes up
        // only while the finger is down.
        press(at(c.col, c.row));
        frame();
        EXPECT_FALSE(mark(c.col, c.row).image->enabled()) << c.what << ": pressed";
        release(at(c.col, c.row));
        frame();
        EXPECT_FALSE(anySelected()) << c.what;
        EXPECT_FALSE(mark(c.col, c.row).image->enabled()) << c.what;
        EXPECT_TRUE(spot(c.col, c.row).image->enabled()) << c.what << ": still on its point";
    }
}

TEST_F(TouchInput, WhileTheComputerIsToMoveATapSelectsNothing) {
    Board4& b = Board4::getInstance();
    b.nonHumanPlayer = 1;
    setBoard(kLoneWhite, 1);
    frame();
    // The same two taps would step the pawn east if white were played on this device, so the
    // setting of the computer's side is what stops them.
    tap(at(4, 2));
    tap(at(5, 2));
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    EXPECT_FALSE(anySelected());
    // Board4 is one shared instance; 0, meaning no computer side, is put back so that the setting
    // does not stay on it.
    b.nonHumanPlayer = 0;
}

TEST_F(TouchInput, TouchingAMarkedPawnChoosesThatCapture) {
    // (4, 2) stepping east captures (6, 2) by approach and (3, 2) by withdrawal.
    setBoard({".........", ".........", "..bbw.bb.", ".........", "........."}, 1);
    frame();
    // The pawn goes to (5, 2) at once, but both lines stay on the board until one is chosen: (6,
    // 2) and (7, 2) ahead, (3, 2) and (2, 2) behind.
    drag(4, 2, {100, 0});
    Board4& b = Board4::getInstance();
    ASSERT_TRUE(b.isWaitingCapture);
    frame();
    EXPECT_EQ(mark(6, 2).image->sprite, "t_waiting");
    EXPECT_TRUE(mark(6, 2).image->enabled());
    EXPECT_TRUE(mark(2, 2).image->enabled()) << "the whole withdrawal line is marked";

    // The moved pawn may still be lifted, but its move waits for the choice.
    const CellGrid before = b.board;
    // A step north would be long enough and points at an empty neighbour; the pending choice is
    // what holds it back. The unchanged grid also shows that no selection bit is left over.
    drag(5, 2, {0, 100});
    EXPECT_EQ(b.board, before);
    EXPECT_EQ(dragImages(), 0);

    engine::LogCapture log;
    // A pawn stands for its whole line: touching (7, 2) must remove (6, 2) too, and must leave the
    // withdrawal line alone.
    tap(at(7, 2));  // the far pawn of the approach line
    EXPECT_TRUE(log.contains("Go Board4 to .."));
    EXPECT_FALSE(b.isWaitingCapture);
    EXPECT_EQ(pawnAt(6, 2), Board::PAWN_IS_NONE);
    EXPECT_EQ(pawnAt(7, 2), Board::PAWN_IS_NONE);
    EXPECT_EQ(pawnAt(3, 2), Board::PAWN_IS_BLACK) << "the other line stays";
    EXPECT_EQ(pawnAt(2, 2), Board::PAWN_IS_BLACK);
    EXPECT_EQ(dragImages(), 0) << "a choice is a touch, not a lift";
    frame();
    EXPECT_FALSE(mark(3, 2).image->enabled());
}

TEST_F(TouchInput, EndOfTurnControlPassesTheTurnOnlyAfterAMove) {
    Board4& b = Board4::getInstance();
    b.switchPlayer(1);
    frame();
    const Vec2 white = endTurn[0]->getComponent<engine::RectTransform>()->position();
    // Index 0 is the control of player 1, white, and index 1 that of player 2, black.
    auto* thinkingWhite = endTurn[0]->getComponent<engine::Animator>();
    auto* thinkingBlack = endTurn[1]->getComponent<engine::Animator>();
    EXPECT_TRUE(thinkingWhite->getBool("isThinking")) << "its owner is to move";
    EXPECT_FALSE(thinkingBlack->getBool("isThinking"));

    tap(white);
    EXPECT_EQ(b.currentPlayer, 1) << "white has not moved yet";
    drag(4, 3, {0, 100});
    ASSERT_EQ(b.moveCount, 1);
    // The move has been made, so a plain tap would end the turn here. Letting go 300 to the side
    // has to cancel it, and the tap that follows shows that the control still works.
    press(white);
    release(white + Vec2{300, 0});
    EXPECT_EQ(b.currentPlayer, 1) << "slid off the control: taken back";
    tap(white);
    EXPECT_EQ(b.currentPlayer, 2);
    frame();
    EXPECT_FALSE(thinkingWhite->getBool("isThinking"));
    EXPECT_TRUE(thinkingBlack->getBool("isThinking"));
}

TEST_F(TouchInput, TheEndOfTurnControlLooksReadyOnlyWhenItWouldEndTheTurn) {
    std::array<engine::Button*, 2> face{};
    for (int i = 0; i < 2; ++i) {
        // The face covers the whole control and takes no raycasts, so touches still reach the
        // control beneath. Only the face's interactable flag is read, as its ready look.
        engine::GameObject& f = engine::GameObject::create("Face", endTurn[i]);
        f.addComponent<engine::RectTransform>().stretch();
        f.addComponent<engine::Image>().raycastTarget = false;
        face[i] = &f.addComponent<engine::Button>();
        endTurn[i]->getComponent<SwitchPlayer>()->face = face[i];
    }
    Board4& b = Board4::getInstance();
    // Runs a frame before reading, since the faces are brought up to date by the frame and not by
    // the change on the board.
    auto ready = [&] {
        frame();
        return std::array<bool, 2>{face[0]->interactable, face[1]->interactable};
    };
    using Ready = std::array<bool, 2>;
    setBoard({".........", ".........", "..bbw.bb.", ".........", "b.......w"}, 1);
    EXPECT_EQ(ready(), (Ready{false, false})) << "white has not moved yet";
    drag(4, 2, {100, 0});  // a capture both ways: the choice is pending
    ASSERT_TRUE(b.isWaitingCapture);
    EXPECT_EQ(ready(), (Ready{false, false})) << "a pending choice cannot be left";
    tap(at(6, 2));
    ASSERT_FALSE(b.isWaitingCapture);
    EXPECT_EQ(ready(), (Ready{true, false})) << "white may stop here";
    // White has moved and nothing is pending, so the control was ready a moment ago; the change of
    // side alone has to turn it off.
    b.nonHumanPlayer = 1;
    EXPECT_EQ(ready(), (Ready{false, false})) << "a side played elsewhere";
    b.nonHumanPlayer = 0;
    frame();
    tap(endTurn[0]->getComponent<engine::RectTransform>()->position());
    ASSERT_EQ(b.currentPlayer, 2);
    EXPECT_EQ(ready(), (Ready{false, false})) << "black's turn, no move yet";
    // Black's (3, 2), spared by white's choice, steps east and takes (5, 2) by approach. White
    // keeps (8, 4), so the game goes on and black's control can become ready.
    ASSERT_EQ(b.move(3, 2, 4, 2), 0);  // takes (5, 2)
    EXPECT_EQ(ready(), (Ready{false, true}));
}

TEST_F(TouchInput, TheSideOfTheComputerCannotBePlayedHere) {
    engine::GameObject& giveUp = engine::GameObject::create("GiveUpBlack", canvas);
    giveUp.addComponent<engine::RectTransform>().place({0, 0}, {1720, 900}, {120, 120});
    giveUp.addComponent<engine::Image>();
    auto& button = giveUp.addComponent<engine::Button>();
    giveUp.addComponent<DisableForNonHuman>().player = 2;
    Board4& b = Board4::getInstance();

    b.nonHumanPlayer = 2;
    setBoard(kLoneWhite, 2);  // the computer (black) to move
    frame();
    // The board itself would let this pawn move. The refusal below therefore comes from the side
    // filter and not from an inactive pawn.
    ASSERT_TRUE(b.getPawnAt(0, 0) & Board::PAWN_IS_ACTIVE);
    const CellGrid before = b.board;
    drag(0, 0, {100, 0});
    EXPECT_EQ(b.board, before) << "no selection, no move";
    EXPECT_EQ(dragImages(), 0);
    EXPECT_FALSE(button.interactable);
    EXPECT_FALSE(endTurn[1]->getComponent<FilterPlayer>()->isActive);
    EXPECT_TRUE(endTurn[0]->getComponent<FilterPlayer>()->isActive);

    // Even after the computer has moved, black's control does not end its turn.
    ASSERT_EQ(b.move(0, 0, 1, 0), 0);
    // With a move made, this tap would pass the turn for a side played here. The same tap succeeds
    // further down, once no side belongs to the computer.
    tap(endTurn[1]->getComponent<engine::RectTransform>()->position());
    EXPECT_EQ(b.currentPlayer, 2);

    b.nonHumanPlayer = 0;  // two people on this device
    frame();
    EXPECT_TRUE(button.interactable);
    EXPECT_TRUE(endTurn[1]->getComponent<FilterPlayer>()->isActive);
    tap(endTurn[1]->getComponent<engine::RectTransform>()->position());
    EXPECT_EQ(b.currentPlayer, 1);
}

TEST_F(TouchInput, ANewGameUnderTheFingerDropsTheLiftedPawn) {
    Board4& b = Board4::getInstance();
    b.switchPlayer(1);
    frame();
    const Vec2 from = at(4, 3);
    press(from);
    moveTo(from + Vec2{0, 60});
    ASSERT_EQ(dragImages(), 1);
    // The reset comes between press and release. Without it, letting go 100 north would be the
    // opening capture from (4, 3), so the release must notice that the pawn it lifted is no longer
    // held.
    b.reset();  // e.g. the next game of an online series starts
    release(from + Vec2{0, 100});
    EXPECT_EQ(dragImages(), 0);
    EXPECT_EQ(beadPosition(4, 3, 5), Elastic::kParked);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c) {
            EXPECT_EQ(pawnAt(c, r), Board::INITIAL_POSITION[r][c]) << "nothing moved";
            EXPECT_FALSE(b.getPawnAt(c, r) & Board::PAWN_IS_SELECTED) << "nothing selected";
        }
}

TEST_F(TouchInput, AMoveWhoseHandlerHidesTheBoardEndsTheDragOnce) {
    // A handler of the move hides the board while the point's release is
    // still running (an end of game shown over it, say).
    Board4& b = Board4::getInstance();
    setBoard(kLoneWhite, 1);
    frame();
    int stops = 0;
    // Hiding the board in the middle of the release gives the drag a second occasion to end.
    // Counting the stop events shows that the clean-up runs once and not twice.
    engine::Subscription stopped = spot(4, 2).eventStopElastique.subscribe([&] { ++stops; });
    engine::Subscription hide =
        b.onPawnMoved.subscribe([&](int, int, int, int) { board->setActive(false); });
    drag(4, 2, {100, 0});
    EXPECT_EQ(pawnAt(5, 2), Board::PAWN_IS_WHITE) << "the move itself was made";
    EXPECT_EQ(dragImages(), 0);
    EXPECT_EQ(stops, 1) << "the band is parked once";
    EXPECT_FALSE(b.getPawnAt(4, 2) & Board::PAWN_IS_SELECTED);
    // Removal of the lifted object is checked after a frame, and has to happen although its parent
    // is now inactive.
    frame();
    EXPECT_EQ(board->findChild("pawn 4 2"), nullptr);
}

TEST_F(TouchInput, PointsDrawTheChosenPawnPicturesTurnedForBlack) {
    frame();
    EXPECT_EQ(spot(0, 0).image->sprite, "t_pawn_black");
    EXPECT_FLOAT_EQ(spot(0, 0).gameObject().getComponent<engine::RectTransform>()->localRotation,
                    180.0f);
    EXPECT_FLOAT_EQ(spot(0, 4).gameObject().getComponent<engine::RectTransform>()->localRotation,
                    0.0f);
    EXPECT_EQ(spot(0, 4).gameObject().getComponent<engine::RectTransform>()->localScale,
              (Vec2{Spot::kPawnScale, Spot::kPawnScale}));
    EXPECT_FALSE(spot(4, 2).image->enabled()) << "the empty centre";

    GameDescriptor& chosen = GameDescriptor::getInstance();
    // One name alone changes nothing, so the board does not mix a chosen picture with a default
    // one.
    chosen.whiteSprite = "simplewood_pawn_cherry";
    frame();
    EXPECT_EQ(spot(0, 4).image->sprite, "t_pawn_white") << "taken only once both are chosen";
    chosen.blackSprite = "simplewood_pawn_olive";
    frame();
    EXPECT_EQ(spot(0, 4).image->sprite, "simplewood_pawn_cherry");
    EXPECT_EQ(spot(0, 0).image->sprite, "simplewood_pawn_olive");

    // Written directly into the grid, which is indexed row first: [2][4] is the point (4, 2). A
    // cell claiming both colours is drawn with the error picture instead of being hidden.
    Board4::getInstance().board[2][4] = Board::PAWN_IS_BOTH;
    frame();
    EXPECT_TRUE(spot(4, 2).image->enabled());
    EXPECT_EQ(spot(4, 2).image->sprite, "t_pawn_error");
}

TEST_F(TouchInput, HoldingSpaceReleasesThePointerOnTheTarget) {
    // Counts the pointer-up events that reach the target, with no board point involved.
    struct Probe : engine::Component, engine::PointerUpHandler {
        int ups = 0;
        void onPointerUp(engine::PointerEvent&) override { ++ups; }
    };
    engine::GameObject& target = engine::GameObject::create("Target", canvas);
    Probe& probe = target.addComponent<Probe>();
    engine::GameObject& aid = engine::GameObject::create("Aid");
    // The component sits on a separate object and acts on the one named in mygobject, so the
    // events must arrive at the target and not at its own object.
    aid.addComponent<SpotOnline>().mygobject = &target;
    frame();

    engine::LogCapture log;
    engine::Input::instance().queueKey(engine::Key::Space, true);
    engine::Input::instance().beginFrame();  // no platform: apply the key by hand
    frames(2);
    EXPECT_EQ(probe.ups, 2) << "every frame while held";
    EXPECT_TRUE(log.contains("keyDown"));
    engine::Input::instance().setKey(engine::Key::Space, false);
    frame();
    EXPECT_EQ(probe.ups, 2);
}
