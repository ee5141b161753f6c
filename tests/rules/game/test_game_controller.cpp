/*
 * Checks how GameController reacts to the end of a game, to draw offers, to the kind of game
 * stored in the settings and to a request to launch a local game. ControllerTest builds a small
 * scene with pause, draw and end dialogs, and its controller() enables a new controller wired to
 * them. Settings that decide the match, and any screen manager finder, must be in place before
 * that call. DrawAgreement and TwoPeople run tables of cases on this fixture, while Launch adds
 * the scenes a launch needs. The board is one shared instance, which the base fixture resets
 * around each test.
 */
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "rules/EndGameDialog.h"
#include "rules/GameController.h"
#include "rules/TwoPersonGame.h"
#include "tests/rules/game/GameFixture.h"

namespace {

// Stands for the end-of-game dialog: remembers the winner it found when shown.
class FakeEndDialog : public engine::CloneableComponent<FakeEndDialog>, public EndGameDialog {
public:
    std::vector<int> shownWith;

protected:
    // Copies the winner at the moment of enabling, so a controller that activated the dialog
    // before setting the winner would leave the old value here.
    void onEnable() override { shownWith.push_back(winner); }
};

// Does not derive from EndGameDialog, so it serves both as a screen manager and as the wrong kind
// of component for endGameDialog.
class FakeScreenManager : public engine::Component {};

class ControllerTest : public GameFixture {
protected:
    engine::GameObject& scene = engine::GameObject::create("GameScene");
    engine::GameObject& pause = engine::GameObject::create("Pause", &scene);
    engine::GameObject& draw = engine::GameObject::create("Draw", &scene);
    engine::GameObject& end = engine::GameObject::create("End", &scene);
    FakeEndDialog& endDialog = end.addComponent<FakeEndDialog>();
    std::vector<int> gameOvers;
    // Declared after gameOvers, so it is destroyed before the vector its callback writes to.
    engine::Subscription overs =
        game.onGameOver.subscribe([this](int winner) { gameOvers.push_back(winner); });

    // The pause object is left active so that a test can see enabling the controller hide it.
    // Clearing shownWith drops anything recorded during set-up.
    ControllerTest() {
        draw.setActive(false);
        end.setActive(false);
        endDialog.shownWith.clear();
    }
    // The finder is static and may hold a lambda that refers to a test's local variable, so it
    // must not outlive the test.
    ~ControllerTest() override { GameController::setScreenManagerFinder(nullptr); }

    // The controller on an object of its own, wired to the dialogs.
    // The controller of a game scene loaded now: its match made first.
    GameController& controller() {
        makeMatch();
        engine::GameObject& o = engine::GameObject::create("Controller", &scene);
        // Kept inactive while the pointers are filled in, so that the controller is enabled only
        // once its dialogs are there.
        o.setActive(false);
        GameController& c = o.addComponent<GameController>();
        c.pauseDialog = &pause;
        c.drawDialog = &draw;
        c.endGameDialog = &endDialog;
        o.setActive(true);
        return c;
    }
};

TEST_F(ControllerTest, EnablingHidesThePauseAndPauseShowsIt) {
    GameController& c = controller();
    EXPECT_FALSE(pause.activeSelf());
    c.displayPause();
    EXPECT_TRUE(pause.activeSelf());
}

TEST_F(ControllerTest, EveryGameOverReachesTheDialogBeforeItIsShown) {
    GameController& c = controller();
    for (int winner : {1, 2, 3}) {
        // Hidden again so that each game over enables the dialog anew; if it stayed active,
        // onEnable would record nothing for winners 2 and 3.
        end.setActive(false);
        if (winner == 2)
            c.endGame(winner);  // a give-up confirmed by white: the opponent wins
        else
            game.endGame(winner);
        EXPECT_EQ(c.gameWinner, winner);
        EXPECT_TRUE(end.activeSelf());
    }
    EXPECT_EQ(endDialog.shownWith, (std::vector<int>{1, 2, 3}));
    // Winner 2 went through the controller, so finding it here shows that the controller's endGame
    // also raises the board's event.
    EXPECT_EQ(gameOvers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(linesStartingWith("Game Over"), 3);
}

TEST_F(ControllerTest, ADisabledControllerShowsNothing) {
    GameController& c = controller();
    c.setEnabled(false);
    game.endGame(1);
    EXPECT_FALSE(end.activeSelf());
    EXPECT_EQ(c.gameWinner, 0);
}

TEST_F(ControllerTest, AnEndDialogThatIsNotOneIsReportedNotShown) {
    GameController& c = controller();
    engine::GameObject& other = engine::GameObject::create("NotADialog", &scene);
    other.setActive(false);
    // The field accepts other components too, so a wrong type compiles and only shows at run time.
    c.endGameDialog = &other.addComponent<FakeScreenManager>();
    game.endGame(2);
    EXPECT_FALSE(other.activeSelf());
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Error, "endGameDialog is not an end-of-game dialog"));
}

TEST_F(ControllerTest, ScreenManagerComesFromTheInstalledFinder) {
    // A game scene has no pages: a missing screen manager is no error.
    GameController& first = controller();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "no UIScreenManager in this scene"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "UIScreenManager"));
    EXPECT_FALSE(first.screenManger);

    FakeScreenManager& manager =
        engine::GameObject::create("Screens").addComponent<FakeScreenManager>();
    GameController::setScreenManagerFinder([&] { return &manager; });
    // Drops the first controller's line, so the check below sees only what the second one logs.
    log.clear();
    GameController& second = controller();
    EXPECT_EQ(second.screenManger.get(), &manager);
    EXPECT_FALSE(log.contains("UIScreenManager"));

    // A finder that returns null counts the same as no finder. The second controller logged no
    // such line, so the match below comes from the third.
    GameController::setScreenManagerFinder([]() -> engine::Component* { return nullptr; });
    controller();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "no UIScreenManager in this scene"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "UIScreenManager"));
}

// --- Draw agreement ---------------------------------------------------------------

struct DrawCase {
    const char* steps;  // space separated: a player number accepts, "r" refuses
    int draws;          // games ended as a draw
    bool dialogOpen;
    bool accepted1, accepted2;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DrawCase.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << '"' << c.steps << '"';
}

class DrawAgreement : public ControllerTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawAgreement, BothPlayersMustAcceptWithoutARefusalBetween) {
    const DrawCase& c = GetParam();
    GameController& gc = controller();
    gc.proposeDraw();
    ASSERT_TRUE(draw.activeSelf());
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        if (step == "r")
            gc.refuseDraw();
        else
            gc.acceptDraw(std::stoi(step));
    }
    // Parentheses give a count and a value: draws 0 means an empty list, draws 1 means {3}, where
    // 3 is the draw result.
    EXPECT_EQ(gameOvers, std::vector<int>(c.draws, 3));
    EXPECT_EQ(draw.activeSelf(), c.dialogOpen);
    EXPECT_EQ(gc.drawAccepted1, c.accepted1);
    EXPECT_EQ(gc.drawAccepted2, c.accepted2);
    if (c.draws) {
        EXPECT_EQ(endDialog.shownWith, std::vector<int>{3});
    }
}

// In "2 r 1 2" the refusal drops the first acceptance, then 1 and 2 agree and the game is drawn.
// In "1 r 2" only player 2 still stands, so there is no draw. 258 is 256 + 2 and would pass for
// player 2 if it were cut to eight bits before the check.
INSTANTIATE_TEST_SUITE_P(Sequences, DrawAgreement,
                         ::testing::Values(DrawCase{"1 2", 1, false, true, true},
                                           DrawCase{"2 1", 1, false, true, true},
                                           DrawCase{"1 1", 0, true, true, false},
                                           DrawCase{"2 2", 0, true, false, true},
                                           DrawCase{"1 r 2", 0, false, false, true},
                                           DrawCase{"2 r 1 2", 1, false, true, true},
                                           DrawCase{"0 3 -1 4 258", 0, true, false, false},
                                           DrawCase{"r", 0, false, false, false}));

// --- A game between two people ------------------------------------------------------

struct SidesCase {
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    int online;  // -1: never stored
    const char* white;
    const char* black;
    int nonHuman;  // after the controller is enabled, from 2 before
};

void PrintTo(const SidesCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoPeople : public ControllerTest, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(TwoPeople, OnlyALocalGameBetweenPeopleClearsTheNonHumanColour) {
    const SidesCase& c = GetParam();
    // A negative number or a null name leaves the key unstored, so that case runs on the defaults.
    if (c.online >= 0) settings().setInt("isOnline", c.online);
    if (c.white) settings().setString("nameJWhite", c.white);
    if (c.black) settings().setString("nameJBlack", c.black);
    game.nonHumanPlayer = 2;  // the computer played black last time
    controller();
    EXPECT_EQ(game.nonHumanPlayer, c.nonHuman);
    EXPECT_EQ(isTwoPersonGame(), c.nonHuman == 0);
}

// ComputerWhite still expects 2: enabling leaves the earlier value there and does not work out the
// computer's colour.
INSTANTIATE_TEST_SUITE_P(Cases, TwoPeople,
                         ::testing::Values(SidesCase{"TwoNames", 0, "Ana", "Bo", 0},
                                           SidesCase{"NothingStored", -1, nullptr, nullptr, 0},
                                           SidesCase{"ComputerBlack", 0, "Ana", "Glutton(AI)", 2},
                                           SidesCase{"ComputerWhite", 0, "CareFree(AI)", "Bo", 2},
                                           SidesCase{"Online", 1, "Ana", "Bo", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, AfterAComputerGameBothSidesOfALocalGameArePlayable) {
    settings().setString("nameJWhite", "Ana");
    settings().setString("nameJBlack", "Bo");
    game.nonHumanPlayer = 2;
    controller();
    game.reset();
    game.switchPlayer(1);
    EXPECT_TRUE(game.isHuman());
    ASSERT_EQ(game.move(4, 3, 4, 2), 0);
    // Passes the turn to black, the colour the computer held before.
    game.switchPlayer();
    EXPECT_TRUE(game.isHuman());
}

// --- Launching a local game -----------------------------------------------------------

class Launch : public ControllerTest {
protected:
    Launch() {
        engine.scenes().registerScene("void", [](engine::SceneBuild&) {});
        engine.scenes().registerScene("SIMPLEWOOD",
                                      [](engine::SceneBuild& b) { b.create("WoodBoard"); });
        settings().setString("nameJWhite", "Ana");
        settings().setString("nameJBlack", "Bo");
        settings().setInt("isOnline", 1);
        // Puts isOnline 1 in the file, so the later reload can tell whether the launch stored its
        // 0.
        settings().save();
    }
    // Runs one frame in which `c` is asked to launch, as a control would.
    void launchInAFrame(GameController& c) {
        // The names are copied inside the callback because a successful launch destroys the
        // controller. Resetting the subscription keeps a later frame from launching again.
        engine::Subscription once = engine.hooks.afterUpdate.subscribe([&] {
            c.launcheGame();
            names = c.blackPlayerName + "/" + c.whitePlayerName;
            once.reset();
        });
        frame();
    }
    std::string names;
};

TEST_F(Launch, LeavesForVoidThenAddsTheChosenTheme) {
    settings().setString("miniName", "SIMPLEWOOD");
    GameController& c = controller();
    engine::Ref<GameController> ref(c);
    launchInAFrame(c);

    EXPECT_EQ(names, "Bo/Ana");
    EXPECT_EQ(engine.scenes().loadedScenes(), (std::vector<std::string>{"void", "SIMPLEWOOD"}));
    EXPECT_NE(engine.scenes().find("WoodBoard"), nullptr);
    EXPECT_FALSE(ref);  // the old game scene is gone
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "current skin : SIMPLEWOOD"));
    // Reads the file again, so the value checked is the saved one and not just the one in memory.
    settings().reload();
    EXPECT_EQ(settings().getInt("isOnline", -1), 0);
}

// Without the empty scene to leave for, the theme would be added on top of the
// game in progress: two boards' worth of controllers and series components.
TEST_F(ControllerTest, WithoutTheEmptySceneALaunchKeepsTheCurrentScene) {
    engine.scenes().registerScene("SIMPLEWOOD",
                                  [](engine::SceneBuild& b) { b.create("WoodBoard"); });
    settings().setString("miniName", "SIMPLEWOOD");
    settings().setInt("isOnline", 1);
    GameController& c = controller();
    engine::Ref<GameController> ref(c);
    // Written out here because launchInAFrame belongs to Launch, whose constructor registers the
    // "void" scene that must be absent.
    engine::Subscription once = engine.hooks.afterUpdate.subscribe([&] {
        c.launcheGame();
        once.reset();
    });
    frame();
    EXPECT_TRUE(ref);
    EXPECT_EQ(engine.scenes().find("WoodBoard"), nullptr);
    // Still 1: a launch that cannot go ahead must not turn the online game into a local one.
    EXPECT_EQ(settings().getInt("isOnline"), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "void"));
}

TEST_F(Launch, AnUnknownThemeKeepsTheCurrentScene) {
    for (const char* theme : {"", "NOPE"}) {
        settings().setString("miniName", theme);
        GameController& c = controller();
        engine::Ref<GameController> ref(c);
        launchInAFrame(c);
        // Stops here on failure, because the next round creates its controller under the same
        // scene object.
        ASSERT_TRUE(ref) << theme;
        EXPECT_EQ(engine.scenes().find("WoodBoard"), nullptr);
        EXPECT_EQ(settings().getInt("isOnline"), 1) << theme;
    }
}

}  // namespace
