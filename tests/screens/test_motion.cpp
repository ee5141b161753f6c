/*
 * Checks how panels given a motion open and close over time: opening raises the CanvasGroup alpha
 * from 0 to 1, closing lowers it and then deactivates the object. Time is counted in fixed 60 Hz
 * frames, so the accepted 0.15 to 0.25 s means 9 to 15 frames. Clicks sent between frames show
 * which panel is in the pointer's way: an opening page takes them, a closing dialog lets them
 * through.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Selectable.h"
#include "screens/UIScreenAnimator.h"

using namespace engine;

class MotionTest : public ScreensFixture {
protected:
    static float alpha(const GameObject& o) {
        const auto* g = o.getComponent<CanvasGroup>();
        return g ? g->alpha : 1.0f;
    }
    // Seconds of 60 Hz frames until done() holds; -1 after two seconds.
    template <class F>
    double secondsUntil(F done) {
        // The frame comes before the check, so a condition that already holds gives 1/60 and not
        // 0. A timeout's -1 fails the callers' lower bound of 0.15.
        for (int i = 1; i <= 120; ++i) {
            frame();
            if (done()) return i / 60.0;
        }
        return -1;
    }
};

TEST_F(MotionTest, APageOpensInTheMotionTimeEachTimeItIsShown) {
    engine::GameObject& root = panel("Screens");
    auto& m = root.addComponent<UIScreenManager>();
    for (const char* name : {"Home", "Options"}) {
        GameObject& p = panel(name, &root);
        p.addComponent<UIScreen>();
        addPanelMotion(p, PanelMotion::Page);
    }
    frame();
    GameObject& options = m.screens[1]->gameObject();
    // The second showing matters most: the first left the animator in open at full alpha, so
    // showing the page again has to go back to the hidden pose at once, before any frame.
    // HistoryBack leaves the page so that it can be shown anew.
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE("showing " + std::to_string(shown + 1));
        m.EnableScreen(1);
        EXPECT_EQ(alpha(options), 0.0f) << "starts hidden, not at its last pose";
        Animator& a = *options.getComponent<Animator>();
        const double t =
            secondsUntil([&] { return a.currentState() == "open" && !a.inTransition(); });
        EXPECT_GE(t, 0.15);
        EXPECT_LE(t, 0.25);
        EXPECT_EQ(alpha(options), 1.0f);
        EXPECT_NEAR(options.getComponent<RectTransform>()->anchoredPosition.y, 0.0f, 1e-3)
            << "comes to rest where the scene placed it";
        m.HistoryBack();
    }
}

TEST_F(MotionTest, AnOpeningPageTakesClicksAtOnce) {
    engine::GameObject& root = panel("Screens");
    auto& m = root.addComponent<UIScreenManager>();
    panel("Home", &root).addComponent<UIScreen>();
    GameObject& second = panel("Second", &root);
    second.addComponent<UIScreen>();
    addPanelMotion(second, PanelMotion::Page);
    auto& button = box("Go", second, 960, 540, 300, 120).addComponent<Button>();
    int clicks = 0;
    auto sub = button.onClick.subscribe([&] { ++clicks; });
    frame();
    m.EnableScreen(1);
    frame();
    // One frame in, alpha is still low, which proves the click lands during the opening and not
    // after it.
    ASSERT_LT(alpha(second), 0.5f) << "still opening";
    click(button.gameObject());
    EXPECT_EQ(clicks, 1);
}

TEST_F(MotionTest, CloseHidesThePanelWhenItsMotionEndsUnlessItOpensAgain) {
    GameObject& dialog = panel("Dialog");
    UIScreenAnimator& motion = addPanelMotion(dialog, PanelMotion::Dialog);
    frames(20);
    ASSERT_EQ(motion.animator()->currentState(), "open");
    ASSERT_TRUE(motion.closesItself());

    motion.closePage();
    const double t = secondsUntil([&] { return !dialog.activeSelf(); });
    EXPECT_GE(t, 0.15);
    EXPECT_LE(t, 0.25);

    // Shown again, it opens from hidden; closed and opened again mid-close,
    // it stays.
    dialog.setActive(true);
    EXPECT_EQ(alpha(dialog), 0.0f);
    frames(20);
    EXPECT_EQ(alpha(dialog), 1.0f);
    motion.closePage();
    // Four frames are about 0.07 s, less than the shortest accepted closing time, so the panel is
    // caught midway. The later 30 frames are 0.5 s and would expose a hide still pending from the
    // close.
    frames(4);
    ASSERT_LT(alpha(dialog), 1.0f) << "closing";
    motion.openPage();
    frames(30);
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_EQ(motion.animator()->currentState(), "open");
    EXPECT_EQ(alpha(dialog), 1.0f);
}

TEST_F(MotionTest, AClosingPanelLetsThePointerThrough) {
    GameObject& page = panel("Page");
    page.getComponent<Image>()->raycastTarget = false;
    auto& behind = box("Behind", page, 960, 540, 300, 120).addComponent<Button>();
    int clicks = 0;
    auto sub = behind.onClick.subscribe([&] { ++clicks; });
    GameObject& dialog = panel("Dialog");  // full screen: covers the button
    UIScreenAnimator& motion = addPanelMotion(dialog, PanelMotion::Dialog);
    frames(20);
    click(behind.gameObject());
    EXPECT_EQ(clicks, 0) << "the dialog is over it";
    motion.closePage();
    frame();
    // The object must still be active here, otherwise the click would get through merely because
    // the dialog is gone.
    ASSERT_TRUE(dialog.activeSelf());
    click(behind.gameObject());
    EXPECT_EQ(clicks, 1);

    motion.openPage();
    frames(20);
    click(behind.gameObject());
    EXPECT_EQ(clicks, 1) << "open again, it covers the button again";
}

TEST_F(MotionTest, WithoutACloseStateNothingClosesItself) {
    GameObject& plain = panel("Plain");
    auto& a = plain.addComponent<Animator>();
    a.addState("idle", {}, 0.0f);
    a.defaultState = "idle";
    auto& motion = plain.addComponent<UIScreenAnimator>();
    plain.addComponent<CloseOnExit>();
    frame();
    EXPECT_EQ(motion.animator(), &a);
    EXPECT_FALSE(motion.closesItself()) << "its closer hides it at once instead";
    motion.closePage();
    frames(30);
    EXPECT_TRUE(plain.activeSelf());
    // Having no CanvasGroup at all is fine too; if one exists, closePage must not have switched
    // its raycasts off.
    const auto* group = plain.getComponent<CanvasGroup>();
    EXPECT_TRUE(!group || group->blocksRaycasts) << "still up, so still in the pointer's way";
}
