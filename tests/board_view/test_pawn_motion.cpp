// The board's picture in motion: a moved pawn glides to its point, removed
// pawns fade one after the other, and neither ever holds the board back.
#include <cmath>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board_view/PawnMotion.h"
#include "engine/ui/Canvas.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// White (2, 2) steps east and takes (4, 2), (5, 2) and (6, 2) by approach;
// from (3, 2) it may go on north and take (3, 0). Black (8, 4) moves freely.
const Drawing kLine = {
    "...b.....", ".........", "..w.bbb..", ".........", "........b",
};
// The same without (3, 0), so that black has no capture after white's.
const Drawing kLineOnly = {
    ".........", ".........", "..w.bbb..", ".........", "........b",
};

Vec2 positionOf(const GameObject* o) {
    return o->getComponent<engine::RectTransform>()->position();
}

float alphaOf(const GameObject* o) {
    return o->getComponent<engine::CanvasGroup>()->alpha;
}

// How far along from `a` to `b` the point `p` is, measured along the line.
float along(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    return ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y);
}

class PawnMotionTest : public BoardFixture {
protected:
    PawnMotionTest() {
        motion = &board->addComponent<PawnMotion>();
        setBoard(kLine, 1);
        frame();
    }
    // Each point's own picture as a person sees it: drawn, and not see-through.
    bool seen(int col, int row) {
        const engine::Image* img = spot(col, row).image.get();
        return img->enabled() && img->color.a > 0;
    }
    int picturesNamed(const std::string& prefix) const {
        int n = 0;
        for (GameObject* o : board->children())
            if (o->name().rfind(prefix, 0) == 0 && !o->destroyRequested() && o->activeSelf()) ++n;
        return n;
    }

    PawnMotion* motion = nullptr;
};

}  // namespace

TEST_F(PawnMotionTest, AMovedPawnGlidesFromItsPointToItsNewPointEasingOut) {
    Board4& b = Board4::getInstance();
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    // The board has moved on at once; only the picture lags.
    EXPECT_EQ(pawnAt(3, 2), Board::PAWN_IS_WHITE);
    GameObject* g = motion->glider();
    ASSERT_NE(g, nullptr);
    EXPECT_AT(positionOf(g), at(2, 2));
    EXPECT_EQ(g->getComponent<engine::Image>()->sprite, "t_pawn_white");
    EXPECT_FALSE(g->getComponent<engine::Image>()->raycastTarget);

    frames(5);  // 0.1 s of 0.2 s
    ASSERT_EQ(motion->glider(), g);
    const float halfway = along(at(2, 2), at(3, 2), positionOf(g));
    EXPECT_GT(halfway, 0.5f) << "eased out: more than half the way at half the time";
    EXPECT_LT(halfway, 1.0f);
    EXPECT_FALSE(seen(3, 2)) << "the point's own pawn waits for the glide";
    EXPECT_TRUE(spot(3, 2).image->enabled()) << "but it is there to be touched";

    frames(5);
    EXPECT_EQ(motion->glider(), nullptr);
    EXPECT_EQ(picturesNamed("Glide"), 0);
    EXPECT_TRUE(seen(3, 2)) << "landed: the point shows its pawn";
    EXPECT_FALSE(seen(2, 2));
}

TEST_F(PawnMotionTest, AReleasedPawnSetsDownFromTheFingerAtItsLiftedSize) {
    const Vec2 finger = at(2, 2) + Vec2{80, 10};
    press(at(2, 2));
    moveTo(finger);
    frame();
    const float lifted = spots[2][2]->pawn->getComponent<engine::RectTransform>()->height();
    release(finger);
    ASSERT_EQ(pawnAt(3, 2), Board::PAWN_IS_WHITE);
    GameObject* g = motion->glider();
    ASSERT_NE(g, nullptr);
    EXPECT_AT(positionOf(g), finger);
    const auto* rt = g->getComponent<engine::RectTransform>();
    const float drawn = std::min(rt->width(), rt->height()) * rt->localScale.y;
    EXPECT_NEAR(drawn, lifted, 1e-3) << "no jump in size when the finger lets go";

    frames(10);
    EXPECT_EQ(motion->glider(), nullptr);
    const auto* own = spot(3, 2).gameObject().getComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(own->localScale.y, Spot::kPawnScale);
    EXPECT_TRUE(seen(3, 2));
}

TEST_F(PawnMotionTest, APawnStillGlidingCanBePressedToGoOnWithItsChain) {
    Board4& b = Board4::getInstance();
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    frame();
    ASSERT_NE(motion->glider(), nullptr);
    ASSERT_TRUE(b.getPawnAt(3, 2) & Board::PAWN_IS_ACTIVE) << "the chain may go on north";
    press(at(3, 2));
    EXPECT_TRUE(b.getPawnAt(3, 2) & Board::PAWN_IS_SELECTED)
        << "the destination takes the touch during its glide";
    moveTo(at(3, 1));
    release(at(3, 1));
    EXPECT_EQ(pawnAt(3, 1), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(3, 0), Board::PAWN_IS_NONE);
}

// A second move during a glide, by the same pawn or by the other side: the
// first glide is over at once with its pawn on its point, and the new one
// starts from the new move's point.
TEST_F(PawnMotionTest, AGlideInterruptedByAnotherMoveEndsAtItsOwnPoint) {
    struct Case {
        const char* what;
        const Drawing& drawing;
        bool switchFirst;
        int fc, fr, tc, tr;
    };
    for (const Case& c : {Case{"the chain goes on", kLine, false, 3, 2, 3, 1},
                          Case{"the other side moves", kLineOnly, true, 8, 4, 7, 4}}) {
        SCOPED_TRACE(c.what);
        setBoard(c.drawing, 1);
        frame();
        Board4& b = Board4::getInstance();
        ASSERT_EQ(b.move(2, 2, 3, 2), 0);
        frames(3);
        GameObject* first = motion->glider();
        ASSERT_NE(first, nullptr);
        if (c.switchFirst) b.switchPlayer(2);
        ASSERT_EQ(b.move(c.fc, c.fr, c.tc, c.tr), 0);
        GameObject* second = motion->glider();
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        EXPECT_FALSE(first->activeSelf()) << "the first glide is no longer drawn";
        EXPECT_AT(positionOf(second), at(c.fc, c.fr));
        frame();
        EXPECT_EQ(picturesNamed("Glide"), 1);
        if (c.switchFirst) {
            EXPECT_TRUE(seen(3, 2)) << "the first pawn stands on its point";
        }
        frames(10);
        EXPECT_TRUE(seen(c.tc, c.tr));
        EXPECT_FALSE(seen(c.fc, c.fr));
        EXPECT_EQ(picturesNamed("Glide"), 0);
    }
}

// The board changed under a glide without a move: a step taken back (the
// pawn put back on its old point), a new game, or the view going away.
TEST_F(PawnMotionTest, AGlideEndsCleanlyWhenTheBoardOrTheViewChangesUnderIt) {
    Board4& b = Board4::getInstance();
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    frames(2);
    b.board[2][3] = Board::PAWN_IS_NONE;
    b.board[2][2] = Board::PAWN_IS_WHITE;
    b.updateBoard();
    frame();
    EXPECT_EQ(motion->glider(), nullptr) << "taken back";
    EXPECT_EQ(picturesNamed("Glide"), 0);
    EXPECT_TRUE(seen(2, 2));
    EXPECT_EQ(spot(3, 2).image->color.a, 255) << "the emptied point is not left see-through";

    setBoard(kLine, 1);
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    frames(2);
    setBoard(kLine, 1);  // a new game
    EXPECT_EQ(motion->glider(), nullptr) << "reset";
    EXPECT_TRUE(motion->fading().empty());

    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    frames(2);
    motion->setEnabled(false);  // as when the scene goes
    EXPECT_EQ(motion->glider(), nullptr);
    EXPECT_TRUE(motion->fading().empty());
    frame();
    EXPECT_EQ(picturesNamed("Glide"), 0);
    EXPECT_EQ(picturesNamed("Fade"), 0);
    EXPECT_TRUE(seen(3, 2));
}

TEST_F(PawnMotionTest, RemovedPawnsFadeOneAfterAnotherInTheBoardsOrder) {
    Board4& b = Board4::getInstance();
    std::vector<std::string> removed;
    engine::Subscription taken = b.onPawnTaken.subscribe([&](int c, int r) {
        removed.push_back("Fade " + std::to_string(c) + " " + std::to_string(r));
    });
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    for (int c : {4, 5, 6}) EXPECT_EQ(pawnAt(c, 2), Board::PAWN_IS_NONE) << "free at once";

    std::vector<GameObject*> fading = motion->fading();
    ASSERT_EQ(fading.size(), 3u);
    for (std::size_t k = 0; k < fading.size(); ++k) {
        EXPECT_EQ(fading[k]->name(), removed[k]) << "in the order the board removed them";
        EXPECT_EQ(fading[k]->getComponent<engine::Image>()->sprite, "t_pawn_black");
        EXPECT_FALSE(fading[k]->getComponent<engine::CanvasGroup>()->blocksRaycasts);
    }

    frames(5);  // 0.1 s: the first half gone, the next just started, the last still waiting
    const float a0 = alphaOf(fading[0]), a1 = alphaOf(fading[1]), a2 = alphaOf(fading[2]);
    EXPECT_LT(a0, a1);
    EXPECT_LT(a1, a2);
    EXPECT_GT(a0, 0.0f);
    EXPECT_FLOAT_EQ(a2, 1.0f);
    for (int c : {4, 5, 6}) EXPECT_FALSE(seen(c, 2)) << "only the fading picture shows";

    frames(9);  // 0.28 s: the first two are gone, the last not yet
    EXPECT_EQ(motion->fading().size(), 1u);
    EXPECT_EQ(picturesNamed("Fade"), 1);
    frames(3);
    EXPECT_TRUE(motion->fading().empty());
    EXPECT_EQ(picturesNamed("Fade"), 0);
    for (int c : {4, 5, 6}) EXPECT_FALSE(seen(c, 2)) << "faded: the point shows empty";
}

TEST_F(PawnMotionTest, APawnBackOnAFadingPointIsShownByThePointAtOnce) {
    Board4& b = Board4::getInstance();
    ASSERT_EQ(b.move(2, 2, 3, 2), 0);
    frame();
    ASSERT_EQ(motion->fading().size(), 3u);
    b.board[2][5] = Board::PAWN_IS_BLACK;  // taken back
    b.updateBoard();
    frame();
    EXPECT_EQ(motion->fading().size(), 2u);
    for (GameObject* o : motion->fading()) EXPECT_NE(o->name(), "Fade 5 2");
    EXPECT_TRUE(seen(5, 2));
}
