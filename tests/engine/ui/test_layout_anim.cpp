/*
 * Checks the UI layout against hand-computed numbers, then the animator that tweens a panel
 * between named poses. Layout tests build a small tree, set anchors or layout components, and read
 * back world positions and sizes. Where a layout group or fitter is involved, frame() has to run
 * first, because the sizes are read after that layout pass. Animator tests share one panel and one
 * state graph. Most drive it by calling step() with exact times; the last goes through whole
 * engine frames, so that the time scale takes part.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Layout.h"

using namespace engine;

class LayoutTest : public UiFixture {};

// The scale is the smaller of width / 1920 and height / 1080, so the whole reference area fits. At
// 1280x960 the ratios are 0.667 and 0.889; 0.667 wins, and the canvas measures 1280 / 0.667 = 1920
// by 960 / 0.667 = 1440 units.
TEST_F(LayoutTest, CanvasScalesTheReferenceToFitTheScreen) {
    struct Case {
        int w, h;
        float scale, canvasW, canvasH;
    } cases[] = {
        {1920, 1080, 1.0f, 1920, 1080},
        {960, 540, 0.5f, 1920, 1080},
        {2400, 1080, 1.0f, 2400, 1080},  // wider screen: extra room at the sides
        {1280, 960, 1280.0f / 1920, 1920, 1440},
    };
    auto* c = canvas->getComponent<Canvas>();
    for (const auto& k : cases) {
        Screen::set(k.w, k.h);
        EXPECT_FLOAT_EQ(c->scaleFactor(), k.scale) << k.w << "x" << k.h;
        EXPECT_NEAR(c->canvasSize().x, k.canvasW, 0.01) << k.w << "x" << k.h;
        EXPECT_NEAR(c->canvasSize().y, k.canvasH, 0.01) << k.w << "x" << k.h;
    }
    // A 96-unit control at half scale is 48 pixels wide, anchored top left.
    Screen::set(960, 540);
    GameObject& o = GameObject::create("Button", canvas);
    auto& rt = o.addComponent<RectTransform>();
    rt.place({0, 1}, {100, -100}, {96, 96}, {0, 1});
    Vec2 corners[4];
    // Corners run clockwise from the bottom left: 0 bottom left, 1 top left, 2 top right, 3 bottom
    // right.
    rt.worldCorners(corners);
    EXPECT_NEAR(corners[1].x, 50, 1e-3);   // top left
    EXPECT_NEAR(corners[1].y, 490, 1e-3);  // 540 - 100 * 0.5
    EXPECT_NEAR(corners[2].x - corners[1].x, 48, 1e-3);
}

TEST_F(LayoutTest, ARootCanvasCoversTheScreenWhateverItsAnchors) {
    GameObject& root = GameObject::create("Bare canvas");
    root.addComponent<RectTransform>();  // default anchors and size, never stretched
    root.addComponent<Canvas>();
    Screen::set(960, 540);
    // A box anchored and pivoted at (1, 1) with no offset sits exactly on its parent's top right
    // corner, so its position reveals where the root's rectangle ends: at 960, 540 only if the
    // root fills the screen.
    GameObject& corner = GameObject::create("Corner", &root);
    corner.addComponent<RectTransform>().place({1, 1}, {0, 0}, {10, 10}, {1, 1});
    EXPECT_NEAR(corner.getComponent<RectTransform>()->position().x, 960, 1e-3);
    EXPECT_NEAR(corner.getComponent<RectTransform>()->position().y, 540, 1e-3);
}

TEST_F(LayoutTest, AnchorsPivotRotationAndScaleMapToWorld) {
    GameObject& parent = box("Parent", 960, 540, 400, 200);
    GameObject& child = GameObject::create("Child", &parent);
    auto& rt = child.addComponent<RectTransform>();
    // With the anchors apart, sizeDelta is added to the span between them: 400 - 20 = 380 wide.
    // With the anchors together, as they are vertically, it is the size itself: 50.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};  // bottom edge, stretched horizontally
    rt.pivot = {0.5f, 0};
    rt.sizeDelta = {-20, 50};
    rt.anchoredPosition = {0, 10};
    EXPECT_FLOAT_EQ(rt.width(), 380);
    EXPECT_FLOAT_EQ(rt.height(), 50);
    EXPECT_NEAR(rt.position().x, 960, 1e-3);
    // The parent's bottom edge is 540 - 100 = 440, and the pivot sits 10 above it.
    EXPECT_NEAR(rt.position().y, 540 - 100 + 10, 1e-3);

    // The offset from the parent's centre is scaled, then turned: (0, -90) becomes (0, -180), and
    // a quarter turn makes it (180, 0).
    auto& prt = *parent.getComponent<RectTransform>();
    prt.localRotation = 90;  // counter-clockwise
    prt.localScale = {2, 2};
    // The child's pivot was 90 below the parent's centre; now 180 to the right.
    EXPECT_NEAR(rt.position().x, 960 + 180, 1e-2);
    EXPECT_NEAR(rt.position().y, 540, 1e-2);
    // Its height (50, doubled) now runs from the pivot towards the parent's centre.
    EXPECT_TRUE(rt.containsWorldPoint({960 + 150, 540}));
    // The child now covers x from 1140 down to 1040, so 1110 is inside and 1160 is beyond the
    // pivot edge.
    EXPECT_FALSE(rt.containsWorldPoint({960 + 200, 540}));

    // A world position has to be taken back through the parent's turn and doubling before it is
    // stored as an anchored offset; reading it back proves the round trip.
    rt.setPosition({100, 100});
    EXPECT_NEAR(rt.position().x, 100, 1e-2);
    EXPECT_NEAR(rt.position().y, 100, 1e-2);
}

TEST_F(LayoutTest, VerticalLayoutStacksAndTheFitterSizesTheContent) {
    GameObject& list = box("List", 960, 540, 500, 10);
    auto& group = list.addComponent<VerticalLayoutGroup>();
    group.spacing = 10;
    // The order is left, right, top, bottom, as the expectations below show: rows start 5 in from
    // the left and 20 down, and 30 is left underneath.
    group.padding = {5, 5, 20, 30};
    list.addComponent<ContentSizeFitter>();
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        GameObject& r = GameObject::create("Row", &list);
        rows.push_back(&r.addComponent<RectTransform>());
        // Each row has its own height, so a wrong order or a skipped row changes the sums.
        rows.back()->sizeDelta = {50, 100.0f + i};
    }
    // Neither of these two may count. Either one would add 999 to the fitted height and show at
    // once.
    GameObject& hidden = GameObject::create("Hidden", &list);
    hidden.addComponent<RectTransform>().sizeDelta = {50, 999};
    hidden.setActive(false);
    GameObject& ignored = GameObject::create("Ignored", &list);
    ignored.addComponent<RectTransform>().sizeDelta = {50, 999};
    ignored.addComponent<LayoutElement>().ignoreLayout = true;
    frame();
    auto& lrt = *list.getComponent<RectTransform>();
    EXPECT_FLOAT_EQ(lrt.height(), 20 + 100 + 101 + 102 + 2 * 10 + 30);
    // Read after the fit, since the list grew from 10 to 373 units around its centre pivot and its
    // top edge moved.
    const float top = lrt.position().y + lrt.height() / 2;
    Vec2 c[4];
    rows[1]->worldCorners(c);
    EXPECT_NEAR(c[1].y, top - 20 - 100 - 10, 1e-3) << "second row below the first and the spacing";
    EXPECT_NEAR(c[1].x, 960 - 250 + 5, 1e-3);
    EXPECT_FLOAT_EQ(rows[1]->width(), 490) << "rows take the width less the padding";
}

// A fitted label is as tall as it is drawn: wrapped at its width, or one line
// when it does not wrap.
TEST_F(LayoutTest, TheFitterSizesALabelAsItIsDrawn) {
    for (bool wrap : {true, false}) {
        GameObject& o = box("Label", 960, 540, 200, 10);
        auto& t = o.addComponent<Text>();
        // 46 characters at 0.6 x 32 = 19.2 units come to about 883 units, so a width of 200 needs
        // at least five lines when wrapped.
        t.setText("a label much longer than its two hundred units");
        t.fontSize = 32;
        t.wrap = wrap;
        o.addComponent<ContentSizeFitter>();
        frame();
        // The preferred height is that of the unwrapped text, which makes it the yardstick for
        // both cases.
        const float oneLine = t.preferredSize().y;
        const float h = o.getComponent<RectTransform>()->height();
        if (wrap)
            EXPECT_GT(h, 2 * oneLine);
        else
            EXPECT_FLOAT_EQ(h, oneLine);
        o.destroy();
        frame();
    }
}

TEST_F(LayoutTest, GridFillsRowsFromTheTopLeft) {
    GameObject& g = box("Grid", 960, 540, 330, 400);
    auto& grid = g.addComponent<GridLayoutGroup>();
    grid.cellSize = {100, 50};
    grid.spacing = {10, 5};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) {
        GameObject& c = GameObject::create("Cell", &g);
        cells.push_back(&c.addComponent<RectTransform>());
    }
    frame();
    // Three cells and two gaps take 3 * 100 + 2 * 10 = 320 of the 330 units; a fourth would need
    // 430.
    EXPECT_EQ(grid.columnCount(), 3);
    const float left = 960 - 165, top = 540 + 200;
    // Positions are cell centres. Cell 2 is two steps of 110 plus half a cell from the left, 270;
    // cell 3 opens the second row, 50 + 5 + 25 = 80 below the top.
    const struct {
        int i;
        float x, y;
    } want[] = {{0, left + 50, top - 25}, {2, left + 270, top - 25}, {3, left + 50, top - 80}};
    for (const auto& w : want) {
        EXPECT_NEAR(cells[w.i]->position().x, w.x, 1e-3) << w.i;
        EXPECT_NEAR(cells[w.i]->position().y, w.y, 1e-3) << w.i;
    }
    EXPECT_FLOAT_EQ(grid.preferredSize().y, 50 + 5 + 50);
}

// Cells that take no room (or less than none) must not divide by zero or
// overflow the column count: such a grid stacks its cells in one column, and a
// grid of very thin cells puts them all on one row.
TEST_F(LayoutTest, GridWithDegenerateCellsStaysFinite) {
    // What matters is cell width plus horizontal spacing: 0, 0, -20 and 1e-9 here. The last would
    // give some 3.3e11 columns, more than an int holds, so the count stops at the five cells there
    // are.
    const struct {
        Vec2 cell, spacing;
        int columns;
    } cases[] = {
        {{0, 0}, {0, 0}, 1},
        {{10, 10}, {-10, 0}, 1},
        {{10, 10}, {-30, 0}, 1},
        {{1e-9f, 10}, {0, 0}, 5},
    };
    for (const auto& c : cases) {
        GameObject& g = box("Grid", 960, 540, 330, 400);
        auto& grid = g.addComponent<GridLayoutGroup>();
        grid.cellSize = c.cell;
        grid.spacing = c.spacing;
        std::vector<RectTransform*> cells;
        for (int i = 0; i < 5; ++i) {
            GameObject& cell = GameObject::create("Cell", &g);
            cells.push_back(&cell.addComponent<RectTransform>());
        }
        frame();
        const std::string what =
            "cell " + std::to_string(c.cell.x) + " spacing " + std::to_string(c.spacing.x);
        EXPECT_EQ(grid.columnCount(), c.columns) << what;
        const Vec2 size = grid.preferredSize();
        EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y)) << what;
        for (RectTransform* rt : cells)
            EXPECT_TRUE(std::isfinite(rt->position().x) && std::isfinite(rt->position().y)) << what;
        g.destroy();
        frame();
    }
}

// The poses give position, scale, rotation and alpha, then the tween's duration and easing.
// "flash" sets alpha alone and leads on to "open" when it ends; "*" lets its trigger work from
// whichever state is current. The member obj must stay declared before anim, because members are
// initialised in that order and anim is added to obj.
class AnimatorTest : public UiFixture {
protected:
    AnimatorTest() : obj(box("Panel", 960, 540, 200, 200)), anim(obj.addComponent<Animator>()) {
        anim.addState("closed", {Vec2{0, 0}, Vec2{1, 1}, 0.0f, 0.0f}, 0.2f, Ease::Linear);
        anim.addState("open", {Vec2{100, 0}, Vec2{2, 2}, 90.0f, 1.0f}, 0.2f, Ease::Linear);
        anim.addState("flash", {{}, {}, {}, 0.5f}, 0.1f, Ease::Linear).next = "open";
        anim.addTransition("closed", "open", "open");
        anim.addTransition("open", "closed", "close");
        anim.addTransition("*", "flash", "flash");
        anim.addBoolTransition("open", "closed", "shut", true);
        anim.jumpTo("closed");
    }
    RectTransform& rt() { return *obj.getComponent<RectTransform>(); }
    GameObject& obj;
    Animator& anim;
};

TEST_F(AnimatorTest, TriggerTweensToTheStateAndIsConsumed) {
    EXPECT_EQ(anim.currentState(), "closed");
    EXPECT_FLOAT_EQ(obj.getComponent<CanvasGroup>()->alpha, 0.0f);
    anim.setTrigger("open");
    anim.step(0.1f);
    // The state's name changes when the transition starts, not when the tween ends.
    EXPECT_EQ(anim.currentState(), "open");
    EXPECT_FALSE(anim.triggerSet("open"));
    EXPECT_NEAR(rt().anchoredPosition.x, 50, 1e-3) << "half way after half the duration";
    EXPECT_NEAR(rt().localScale.x, 1.5f, 1e-3);
    EXPECT_NEAR(rt().localRotation, 45, 1e-3);
    EXPECT_NEAR(obj.getComponent<CanvasGroup>()->alpha, 0.5f, 1e-3);
    // 0.1 + 0.2 overshoots the 0.2 duration, and the pose stops at its target instead of running
    // past it.
    anim.step(0.2f);
    EXPECT_FALSE(anim.inTransition());
    EXPECT_NEAR(rt().anchoredPosition.x, 100, 1e-3);
    anim.setTrigger("open");  // no transition from "open" on it: it waits
    anim.step(0.1f);
    EXPECT_EQ(anim.currentState(), "open");
    EXPECT_TRUE(anim.triggerSet("open"));
}

TEST_F(AnimatorTest, BooleansAndChainedStates) {
    std::vector<std::string> log;
    auto s1 = anim.stateEntered.subscribe([&](const std::string& s) { log.push_back("+" + s); });
    auto s2 = anim.stateExited.subscribe([&](const std::string& s) { log.push_back("-" + s); });
    anim.setTrigger("flash");
    anim.step(0.05f);
    EXPECT_EQ(anim.currentState(), "flash");
    anim.step(0.06f);  // flash ends and moves on to open by itself
    EXPECT_EQ(anim.currentState(), "open");
    // "open" has barely begun its 0.2 tween here, so this also shows that a transition may cut a
    // running tween short.
    anim.setBool("shut", true);
    anim.step(0.01f);
    EXPECT_EQ(anim.currentState(), "closed");
    anim.step(0.01f);
    EXPECT_EQ(anim.currentState(), "closed") << "the boolean does not fire again from closed";
    // Leaving is reported before entering. The initial "closed" is absent because the fixture
    // jumped there before anyone subscribed.
    EXPECT_EQ(log, (std::vector<std::string>{"-closed", "+flash", "-flash", "+open", "-open",
                                             "+closed"}));
}

TEST_F(AnimatorTest, StatesWithoutATweenMoveOnToo) {
    anim.addState("blink", {{}, {}, {}, 0.25f}, 0.0f).next = "open";
    anim.play("blink");
    EXPECT_EQ(anim.currentState(), "blink");
    EXPECT_FLOAT_EQ(obj.getComponent<CanvasGroup>()->alpha, 0.25f) << "posed at once";
    anim.step(0.01f);
    EXPECT_EQ(anim.currentState(), "open");
    anim.jumpTo("blink");
    anim.step(0.01f);
    EXPECT_EQ(anim.currentState(), "open") << "a jump follows next as well";
}

TEST_F(AnimatorTest, RunsOnGameTimeUnlessUnscaled) {
    eng.time().setTimeScale(0);
    anim.setTrigger("open");
    frame();
    frame();
    EXPECT_NEAR(rt().anchoredPosition.x, 0, 1e-3) << "frozen at time scale 0";
    anim.useUnscaledTime = true;
    // Thirty frames of 1/60 make half a second, well over the 0.2 tween.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(rt().anchoredPosition.x, 100, 1e-3);
}
