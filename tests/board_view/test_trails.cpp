// The trail of a moving pawn: copies of the line per step, drawn at the
// point left, cleared when the turn or the game ends, or kept as the last
// turn's until the next step.
#include <cmath>

#include "BoardFixture.h"

using engine::Vec2;

namespace {
// Copies marked for destruction stay among the children until a frame has run, so they are skipped
// here. The pointers belong to the container's objects; collect them again after anything that
// clears the trail.
std::vector<engine::RectTransform*> copiesIn(engine::GameObject& container) {
    std::vector<engine::RectTransform*> out;
    for (engine::GameObject* o : container.children())
        if (!o->destroyRequested()) out.push_back(o->getComponent<engine::RectTransform>());
    return out;
}
}  // namespace

using Trails = BoardFixture;

TEST_F(Trails, AStepDrawsOneLineFromThePointLeftUntilTheTurnEnds) {
    Board4& b = Board4::getInstance();
    setBoard({"b........", ".........", ".........", "....w....", "........."}, 1);
    frame();
    // One step without capture, the first of the turn, so a single copy is expected. It lies on
    // (4, 3), the point left, and is turned towards the point reached.
    drag(4, 3, {0, 100});  // north, no capture
    ASSERT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    const auto copies = copiesIn(*trails);
    ASSERT_EQ(copies.size(), 1u);
    const engine::RectTransform& t = *copies[0];
    EXPECT_TRUE(t.gameObject().activeInHierarchy()) << "copied from a hidden template";
    EXPECT_AT(t.position(), at(4, 3));
    EXPECT_FLOAT_EQ(t.localRotation, 90.0f) << "north";
    EXPECT_EQ(t.localScale, FxGlobalManager::kStraightScale);
    EXPECT_NEAR(t.height(), 100.0f, 1e-3) << "as tall as the point's cell";
    EXPECT_NEAR(t.width(), FxGlobalManager::kTrailAspect * 100.0f, 1e-2);
    EXPECT_FALSE(t.gameObject().getComponent<engine::Image>()->raycastTarget);

    // A line never stands between the finger and a pawn.
    const CellGrid before = b.board;
    // (4, 3) is empty now but has the line drawn over it. The tap must leave the grid as it was,
    // flag bits included.
    tap(at(4, 3));
    EXPECT_EQ(b.board, before);

    tap(endTurn[0]->getComponent<engine::RectTransform>()->position());
    ASSERT_EQ(b.currentPlayer, 2);
    // The count drops to 0 as soon as the turn passes, while the container itself is checked for
    // emptiness only after a frame has removed the objects.
    EXPECT_EQ(trailCopies(), 0);
    frame();
    EXPECT_TRUE(trails->children().empty());
}

TEST_F(Trails, LaterStepsStackMoreCopiesAndDiagonalsAreLarger) {
    ComboFX& fx = *spot(2, 2).gameObject().getComponent<ComboFX>();
    // The number of copies is the step's count capped at 3: steps 4 and 7 still draw 3, and 0
    // draws none. Angles of 45 and 315 take the diagonal scale, multiples of 90 the straight one.
    struct Case {
        float angle;
        int count;
        std::size_t copies;
        Vec2 scale;
    } cases[] = {
        {0, 0, 0, {}},
        {0, 1, 1, FxGlobalManager::kStraightScale},
        {45, 2, 2, FxGlobalManager::kDiagonalScale},
        {270, 3, 3, FxGlobalManager::kStraightScale},
        {315, 4, 3, FxGlobalManager::kDiagonalScale},
        {180, 7, 3, FxGlobalManager::kStraightScale},
    };
    for (const Case& c : cases) {
        fx.clearFX(0);
        frame();
        fx.onPawnMovedPositionRotation(2, 2, c.angle, c.count);
        // This component belongs to (2, 2) and must ignore a step that leaves (3, 2). Otherwise
        // the number of copies would double and some would lie on the wrong point.
        fx.onPawnMovedPositionRotation(3, 2, c.angle, c.count);  // another point's step
        const auto copies = copiesIn(*trails);
        ASSERT_EQ(copies.size(), c.copies) << "step " << c.count;
        for (const engine::RectTransform* t : copies) {
            EXPECT_EQ(t->localScale, c.scale) << "step " << c.count;
            EXPECT_FLOAT_EQ(t->localRotation, c.angle);
            EXPECT_AT(t->position(), at(2, 2));
        }
    }
}

TEST_F(Trails, SwitchedOffNothingIsDrawnAndClearingStillWorks) {
    Board4& b = Board4::getInstance();
    setBoard({"b........", ".........", ".........", "....w....", "........."}, 1);
    frame();
    drag(4, 3, {0, 100});
    ASSERT_EQ(trailCopies(), 1);
    // The switch is held per point, so it is set on each of them; a point left on would still draw
    // its own steps.
    for (auto& row : spots)
        for (Spot* s : row) s->gameObject().getComponent<FxGlobalManager>()->fxOn = false;
    // The line was drawn before the switch went off. Clearing must not depend on the switch, or
    // that line would stay on the board.
    b.switchPlayer(2);
    EXPECT_EQ(trailCopies(), 0) << "the next turn clears what was drawn";
    frame();
    drag(0, 0, {100, 0});
    ASSERT_EQ(pawnAt(1, 0), Board::PAWN_IS_BLACK);
    EXPECT_EQ(trailCopies(), 0) << "no new line";

    for (auto& row : spots)
        for (Spot* s : row) s->gameObject().getComponent<FxGlobalManager>()->fxOn = true;
    b.switchPlayer(1);
    frame();
    drag(4, 2, {0, -100});
    ASSERT_EQ(trailCopies(), 1);
    b.endGame(2);
    EXPECT_EQ(trailCopies(), 0) << "the game's end clears";
}

TEST_F(Trails, WithALastTurnContainerAnEndedTurnsTrailStaysUntilTheNextStep) {
    engine::GameObject& last = engine::GameObject::create("Last turn", board);
    last.addComponent<engine::RectTransform>().stretch();
    // Each point has its own reference to the container; one without it would not keep its share
    // of the path.
    for (auto& row : spots)
        for (Spot* s : row) s->gameObject().getComponent<ComboFX>()->lastTurn = &last;
    Board4& b = Board4::getInstance();
    // White (2, 2) takes (4, 2) going east, then (3, 0) going north.
    setBoard({"b..b.....", ".........", "..w.b....", ".........", "........b"}, 1);
    frame();
    drag(2, 2, {100, 0});
    frame();
    drag(3, 2, {0, 100});
    ASSERT_EQ(b.moveCount, 2);
    // The first step leaves one copy on (2, 2) and the second leaves two on (3, 2), which makes
    // three in the same turn.
    ASSERT_EQ(copiesIn(*trails).size(), 3u) << "one copy, then two";

    b.switchPlayer(2);
    EXPECT_TRUE(copiesIn(*trails).empty()) << "the new turn has drawn nothing yet";
    const auto kept = copiesIn(last);
    ASSERT_EQ(kept.size(), 3u) << "white's whole path, as it was drawn";
    int atStart = 0, atSecond = 0;
    // Sorts the kept copies by place, within a thousandth of a pixel, so a shift caused by the
    // change of container would lower these counts.
    for (const engine::RectTransform* t : kept) {
        const Vec2 p = t->position();
        if (std::abs(p.x - at(2, 2).x) < 1e-3f && std::abs(p.y - at(2, 2).y) < 1e-3f) ++atStart;
        if (std::abs(p.x - at(3, 2).x) < 1e-3f && std::abs(p.y - at(3, 2).y) < 1e-3f) ++atSecond;
    }
    EXPECT_EQ(atStart, 1) << "where it stood: moving to another container moved no picture";
    EXPECT_EQ(atSecond, 2);
    frames(30);
    EXPECT_EQ(copiesIn(last).size(), 3u) << "still there while black thinks";

    // The kept trail goes at the step, not at the change of turn: until black moves, white's path
    // stays visible.
    drag(0, 0, {100, 0});  // black's first step
    ASSERT_EQ(pawnAt(1, 0), Board::PAWN_IS_BLACK);
    EXPECT_TRUE(copiesIn(last).empty()) << "gone at the next step";
    EXPECT_EQ(copiesIn(*trails).size(), 1u) << "black's own trail";

    // Passing the turn moves black's single copy into the last-turn container, so the end of the
    // game below has something to clear there.
    b.switchPlayer(1);
    ASSERT_EQ(copiesIn(last).size(), 1u);
    b.endGame(2);
    EXPECT_TRUE(copiesIn(last).empty()) << "the game's end clears both";
    EXPECT_TRUE(copiesIn(*trails).empty());
}
