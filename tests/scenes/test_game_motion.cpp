// Motion in the game scene: the dialogs open and close with a short fade
// while the rules see them open and shut at once, and a move on the board
// glides while the board has already moved.
#include "GameSceneFixture.h"
#include "board_view/PawnMotion.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "scenes/DialogMotion.h"

using engine::GameObject;

namespace {

// Frames of the fixture's 0.02 s within 250 ms.
constexpr int kFramesIn250ms = 12;

class GameMotion : public GameSceneFixture {
protected:
    void load() {
        GameSceneFixture::load();
        motion = eng.world().findComponent<DialogMotion>();
        ASSERT_NE(motion, nullptr);
    }
    float alphaOf(const GameObject& o) const {
        const auto* g = o.getComponent<engine::CanvasGroup>();
        return g ? g->alpha : 1.0f;
    }
    // The screen point at the centre of a button, shown or not.
    engine::Vec2 spotOf(const engine::Ref<engine::Button>& b) const { return centre(*b); }

    DialogMotion* motion = nullptr;
};

}  // namespace

TEST_F(GameMotion, EachDialogOpensWithItsMotionWithin250msAndAnswersFromTheStart) {
    load();
    click(ctl->pauseButton[0]);
    GameObject& pause = *ctl->pauseMenu;
    ASSERT_TRUE(pause.activeSelf());
    EXPECT_LT(alphaOf(pause), 0.5f) << "it fades in, it does not just appear";
    EXPECT_FALSE(motion->openAtRest(pause));
    EXPECT_TRUE(runUntil([&] { return motion->openAtRest(pause); }, kFramesIn250ms));

    // Opening the give-up question from the menu: the menu leaves, the
    // question comes, and its controls answer before its motion is over.
    click(ctl->giveUpButton);
    GameObject& giveUp = *ctl->surrenderDialog;
    ASSERT_TRUE(giveUp.activeSelf());
    EXPECT_FALSE(pause.activeSelf());
    EXPECT_NE(motion->closingCopy(pause), nullptr);
    EXPECT_FALSE(motion->openAtRest(giveUp));
    click(ctl->cancelGiveUp[0]);
    EXPECT_FALSE(giveUp.activeSelf());

    // The draw question, both halves at once.
    click(ctl->pauseButton[0]);
    click(ctl->drawButton);
    GameObject& draw = *ctl->drawDialog;
    ASSERT_TRUE(draw.activeSelf());
    EXPECT_TRUE(runUntil([&] { return motion->openAtRest(draw); }, kFramesIn250ms));
    click(ctl->refuseDraw[1]);

    // The end of the game, over its veil.
    click(ctl->pauseButton[0]);
    click(ctl->giveUpButton);
    click(ctl->confirmGiveUp[0]);
    ASSERT_TRUE(runUntil([&] { return endDialogShown(); }, 3));
    GameObject& end = ctl->endDialog->gameObject();
    EXPECT_TRUE(
        runUntil([&] { return motion->openAtRest(end) && motion->openAtRest(*ctl->endVeil); },
                 kFramesIn250ms));
}

TEST_F(GameMotion, AClosingDialogAnswersNothingAndNeverHoldsTheBoardBack) {
    load();
    engine::LogCapture log;
    click(ctl->pauseButton[0]);
    ASSERT_TRUE(runUntil([&] { return motion->openAtRest(*ctl->pauseMenu); }, kFramesIn250ms));
    click(ctl->resumeButton);
    EXPECT_FALSE(ctl->pauseMenu->activeSelf()) << "closed for the rules at once";
    GameObject* copy = motion->closingCopy(*ctl->pauseMenu);
    ASSERT_NE(copy, nullptr) << "and fading on the screen";
    EXPECT_TRUE(copy->getComponentsInChildren<engine::Button>(true).empty());
    for (const engine::Graphic* g : copy->getComponentsInChildren<engine::Graphic>(true))
        EXPECT_FALSE(g->raycastTarget) << g->name();
    const float first = alphaOf(*copy);

    // Where "Menu" was: the touch goes through the fading picture.
    tap(spotOf(ctl->menuButton));
    ASSERT_EQ(motion->closingCopy(*ctl->pauseMenu), copy) << "still fading";
    EXPECT_LT(alphaOf(*copy), first);
    // And the board under the dialog is played in the meantime.
    step(4, 3, 0, -1);
    EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    EXPECT_TRUE(
        runUntil([&] { return motion->closingCopy(*ctl->pauseMenu) == nullptr; }, kFramesIn250ms));
    frames(3);
    EXPECT_FALSE(log.contains("game scene: menu"));

    // The same touch on the menu while it is open is its "Menu".
    click(ctl->pauseButton[0]);
    tap(spotOf(ctl->menuButton));
    EXPECT_TRUE(log.contains("game scene: menu"));
}

TEST_F(GameMotion, AMoveGlidesInTheSceneAndLeavingTheSceneDropsEveryMotion) {
    load();
    auto* pawns = eng.world().findComponent<PawnMotion>();
    ASSERT_NE(pawns, nullptr);
    step(4, 3, 0, -1);  // white takes (4, 1) and (4, 0)
    ASSERT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(4, 1), Board::PAWN_IS_NONE);
    EXPECT_NE(pawns->glider(), nullptr) << "one frame after the release";
    EXPECT_EQ(pawns->fading().size(), 2u);
    EXPECT_EQ(ctl->spots[2][4]->image->color.a, 0);

    click(ctl->pauseButton[0]);
    click(ctl->resumeButton);
    ASSERT_NE(motion->closingCopy(*ctl->pauseMenu), nullptr);
    eng.scenes().loadScene("void");
    frames(2);
    EXPECT_EQ(eng.world().find("Pause menu", true), nullptr);
    for (GameObject* o : eng.world().objects()) {
        EXPECT_NE(o->name().rfind("Glide", 0), 0u) << o->name();
        EXPECT_NE(o->name().rfind("Fade", 0), 0u) << o->name();
    }
}
