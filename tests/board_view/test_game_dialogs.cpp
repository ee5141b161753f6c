// The pause, the give-up dialog and the end-of-game dialog.
#include "BoardFixture.h"
#include "board_view/CallEndGame.h"
#include "board_view/CallPause.h"
#include "board_view/EndGameManager.h"
#include "board_view/PauseManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

using engine::GameObject;

namespace {
// A bare active object with only a RectTransform. The dialogs show and hide these by name, so no
// picture or text is needed to check them.
GameObject& panel(const std::string& name, GameObject* parent) {
    GameObject& o = GameObject::create(name, parent);
    o.addComponent<engine::RectTransform>();
    return o;
}
}  // namespace

class GameDialogs : public BoardFixture {
protected:
    // The flag is static and outlives both scene and fixture, so it is cleared before and after
    // each test; the pause test below ends with it still true.
    GameDialogs() { PauseManager::isPaused = false; }
    ~GameDialogs() override { PauseManager::isPaused = false; }
};

TEST_F(GameDialogs, TheEndDialogTellsEachSideItsResultFacingTheWinner) {
    GameObject& holder = panel("DialogHolder", canvas);
    holder.getComponent<engine::RectTransform>()->localRotation = 0;
    GameObject& dialog = panel("EndGame", &holder);
    // Hidden before the component is added, so the dialog is not shown until the messages are
    // wired and a winner is set.
    dialog.setActive(false);
    auto& end = dialog.addComponent<EndGameManager>();
    end.winMessage = &panel("Win", &dialog);
    end.loseMessage = &panel("Lose", &dialog);
    end.drawMessage = &panel("Draw", &dialog);
    auto* rt = dialog.getComponent<engine::RectTransform>();

    // With nonHuman 0 two people share the device, so a win by 2 turns the dialog by 180. Against
    // the computer it stays at 0, and the message depends on whether the winner is the computer:
    // {2, 2} gives Lose, {1, 2} gives Win.
    struct Case {
        int nonHuman, winner;
        const char* shown;  // nullptr: no message
        float turn;
    } cases[] = {
        {0, 1, "Win", 0},  {0, 2, "Win", 180},  // black's win faces black's side
        {0, 3, "Draw", 0}, {2, 2, "Lose", 0},   // the computer (black) won
        {2, 1, "Win", 0},  {1, 1, "Lose", 0},  {1, 2, "Win", 0},
        {2, 3, "Draw", 0}, {0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        Board4::getInstance().nonHumanPlayer = c.nonHuman;
        rt->localRotation = 180;  // left over from an earlier game
        end.winner = c.winner;
        // Activation alone must pick the message and the turn: no frame runs before the checks, so
        // winner and nonHumanPlayer have to be set first.
        dialog.setActive(true);
        for (const char* name : {"Win", "Lose", "Draw"})
            EXPECT_EQ(dialog.findChild(name)->activeSelf(), c.shown && std::string(c.shown) == name)
                << name << " for winner " << c.winner << ", non-human " << c.nonHuman;
        EXPECT_FLOAT_EQ(rt->localRotation, c.turn) << "winner " << c.winner;
        // Closed again so that the next case's setActive(true) is a real change from hidden to
        // shown.
        dialog.setActive(false);
    }
    // Its buttons answer through the dialog component it is.
    dialog.setActive(true);
    end.clickYes();
    EXPECT_EQ(end.answer->value, DialogAnswer::YES);
}

TEST_F(GameDialogs, GivingUpOpensTheDialogForThatPlayerUnlessItIsTheComputer) {
    GameObject& holder = panel("Holder", canvas);
    auto& give = holder.addComponent<CallEndGame>();
    GameObject& pause = panel("PauseMenu", &holder);
    GameObject& dialog = panel("Surrend", &holder);
    dialog.setActive(false);
    give.pauseMenu = &pause;
    give.surrendDialog = &dialog;
    give.surrendMessage1 = &panel("Message1", &dialog);
    give.surrendMessage2 = &panel("Message2", &dialog);
    give.surrendConfirm1 = &panel("Confirm1", &dialog);
    give.surrendConfirm2 = &panel("Confirm2", &dialog);
    // Joins the names of the active parts in a fixed order, so one string comparison also catches
    // a part that should have been hidden.
    auto shown = [&] {
        std::string s;
        for (const char* n : {"Message1", "Message2", "Confirm1", "Confirm2"})
            if (dialog.findChild(n)->activeSelf()) s += std::string(s.empty() ? "" : " ") + n;
        return s;
    };

    engine::LogCapture log;
    give.callSurrend(1);
    EXPECT_FALSE(pause.activeSelf());
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_EQ(shown(), "Message2 Confirm1") << "white confirms, black is told";
    EXPECT_FALSE(log.contains("surrendered")) << "only asked, not given up yet";
    give.surrendConfirmed(1);
    EXPECT_TRUE(log.contains("1 surrendered !"));
    // The dialog is still open from player 1, so this call must hide that pair as well as show the
    // other.
    give.callSurrend(2);
    EXPECT_EQ(shown(), "Message1 Confirm2");

    Board4::getInstance().nonHumanPlayer = 2;
    dialog.setActive(false);
    pause.setActive(true);
    // The log still holds "1 surrendered !" from above, which would fail the check for silence
    // below.
    log.clear();
    give.callSurrend(2);
    EXPECT_FALSE(dialog.activeSelf()) << "the computer's control does nothing";
    EXPECT_TRUE(pause.activeSelf());
    EXPECT_FALSE(log.contains("surrendered"));
    give.callSurrend(1);
    EXPECT_TRUE(dialog.activeSelf());
}

namespace {
// Counts pause requests. The test never hands it to the buttons; they have to reach it themselves.
struct Controller : engine::Component, PauseMenuOwner {
    int pauses = 0;
    void displayPause() override { ++pauses; }
};
}  // namespace

TEST_F(GameDialogs, ThePauseButtonOfASideOnlyActsForAPersonOnThisDevice) {
    Controller& controller = GameObject::create("GameController").addComponent<Controller>();
    CallPause* buttons[2];
    for (int owner : {1, 2}) {
        GameObject& o = panel("Pause" + std::to_string(owner), canvas);
        o.addComponent<FilterPlayer>().owner = owner;
        buttons[owner - 1] = &o.addComponent<CallPause>();
    }
    Board4::getInstance().nonHumanPlayer = 2;
    // Runs after nonHumanPlayer changes, so the components get an update with the new value before
    // a button is pressed.
    frame();
    buttons[1]->displayPause();
    EXPECT_EQ(controller.pauses, 0) << "black is the computer";
    buttons[0]->displayPause();
    EXPECT_EQ(controller.pauses, 1);

    Board4::getInstance().nonHumanPlayer = 0;
    frame();
    // The same button that was refused above now counts, so the refusal must not be settled once
    // at start.
    buttons[1]->displayPause();
    EXPECT_EQ(controller.pauses, 2);
}

TEST_F(GameDialogs, PauseStopsGameTimeAndLeavingTheGameRestoresIt) {
    eng.scenes().registerScene("game", [](engine::SceneBuild& s) {
        s.create("PauseManager").addComponent<PauseManager>();
    });
    eng.scenes().registerScene("void", [](engine::SceneBuild&) {});
    eng.scenes().loadScene("game");
    frame();
    auto* pm = eng.scenes().findComponent<PauseManager>();
    ASSERT_NE(pm, nullptr);
    EXPECT_DOUBLE_EQ(eng.time().timeScale(), 1.0);

    // PauseGame toggles: this call pauses and the next one resumes. The time scale is read after a
    // frame each time.
    pm->PauseGame();
    frame();
    EXPECT_DOUBLE_EQ(eng.time().timeScale(), 0.0);
    // Sampled once the scale is already 0; at normal speed the five frames would add 0.1 s and
    // five fixed steps.
    const double frozen = eng.time().time();
    const auto steps = eng.time().fixedStepCount();
    frames(5);
    EXPECT_DOUBLE_EQ(eng.time().time(), frozen) << "no game time passes";
    EXPECT_EQ(eng.time().fixedStepCount(), steps) << "nor fixed steps";

    pm->PauseGame();
    frame();
    EXPECT_DOUBLE_EQ(eng.time().timeScale(), 1.0);

    // Hidden and shown again, it still follows the flag.
    pm->gameObject().setActive(false);
    pm->gameObject().setActive(true);
    pm->PauseGame();
    frame();
    EXPECT_DOUBLE_EQ(eng.time().timeScale(), 0.0);

    // The empty scene has no PauseManager, so the scale must be put back as the old one goes,
    // although the flag stays set.
    eng.scenes().loadScene("void");  // leaving the game while paused
    frame();
    EXPECT_DOUBLE_EQ(eng.time().timeScale(), 1.0);
    EXPECT_TRUE(PauseManager::isPaused) << "the flag outlives the scene";
    frames(2);
    EXPECT_DOUBLE_EQ(eng.time().timeScale(), 1.0) << "nothing pauses it any more";
}
