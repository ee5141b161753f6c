// The menu scenes as a player goes through them: the start, the splash, the
// home menu and the scenes it opens, the quit question, and what every label
// shows in each language.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "board_view/EndGameManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/device/Quality.h"
#include "engine/net/WebBrowser.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/LocalizationCheck.h"
#include "rules/board/Board4.h"
#include "rules/record/GameInProgress.h"
#include "scenes/GameRecording.h"
#include "scenes/GameScene.h"
#include "scenes/LauncherScene.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "scenes/RulesPager.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"
#include "setup/MasterStrengthChoice.h"
#include "setup/SceneButtons.h"
#include "startup/AutoQualitySettings.h"
#include "startup/BugReport.h"
#include "startup/CallToActionManager.h"
#include "startup/DeviceFacts.h"
#include "startup/FileLogger.h"
#include "startup/PreparationTask.h"
#include "startup/SystemInspector.h"
#include "startup/TimeToLive.h"
#include "startup/WebRegister.h"
#include "tests/scenes/MenuFixture.h"
#include "tests/startup/LoopbackHttp.h"

using namespace engine;

namespace {

// The texts stored under "Langue", spelled as the option list stores them. The picture steps
// further down compare against "Malagasy", "Français" and "English" by text, so a changed spelling
// here would leave pictures out without a failure.
const char* const kLanguages[] = {"Français", "English", "Malagasy"};
// The scenes that the checks of translated keys, label sizes and pictures go through. A scene
// added here comes under all three at once; the set-up scene "Launcher" is not listed and has
// checks of its own below.
const char* const kMenuScenes[] = {"start", "main", "Menu", "Options", "Infos", "Rules"};

// Indexes the screens by the current page without a check, so it needs a manager that already
// shows one. What comes back is the page's object name, the same word that stands in the paths
// given to click.
std::string shownPage(const UIScreenManager& m) {
    return m.screens[m.currentPage]->gameObject().name();
}

// A start-up task that is done when the test says so.
class HeldTask : public CloneableComponent<HeldTask, PreparationTask> {
public:
    // The one thing that holds the loader: computeTask below ends at once, so whether the task
    // counts as finished depends on this flag alone and not on how many frames have run.
    bool done = false;
    Task computeTask() override { co_return; }
    bool isDone() const override { return done; }
};

}  // namespace

// ---- the way in -------------------------------------------------------------

TEST_F(MenuFixture, TheStartGoesThroughTheSplashToTheMenuOnTime) {
    // Made before the first scene loads, so that the lines written while the start-up tasks run
    // are captured too.
    LogCapture log;
    eng.scenes().loadScene(defaultStartScene(eng.scenes()));
    ASSERT_EQ(scene(), "start");
    frames(1);
    // A search from position 0 that may start nowhere else is a prefix test: the text must begin
    // with "chargement ", and what follows may change as the loading goes on.
    EXPECT_EQ(get<Text>("Status").text().rfind("chargement ", 0), 0u) << get<Text>("Status").text();
    shot("boot");

    ASSERT_TRUE(reach("main"));
    // Both bounds on the splash's time are measured from here, in unscaled time. The waits below
    // are relative to this moment, so nothing that takes time should come between reaching "main"
    // and this line.
    const double splashFrom = eng.time().unscaledTime();
    // The loader and the start-up tasks outlived the start scene.
    ASSERT_EQ(eng.world().findComponents<LoadScene>(true).size(), 1u) << "one loader for the run";
    // The loader survives the scene changes, so this reference taken in the splash is still good
    // when the menu is reached, where its tasks and its identity are checked again.
    LoadScene& loader = LoadScene::instance();
    // The diagnostics with no service address stored: the report and the log
    // upload are skipped and done, and the quality is chosen.
    ASSERT_EQ(loader.tasks.size(), 4u);
    // These casts check the order of the tasks as well as their types: each index must hold its
    // own kind, and a task put in between would fail here.
    EXPECT_NE(dynamic_cast<FileLogger*>(loader.tasks[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<SystemInspector*>(loader.tasks[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<AutoQualitySettings*>(loader.tasks[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<WebRegister*>(loader.tasks[3].get()), nullptr);
    // Stops before index 3 on purpose: the registration task has a delay and may still be running
    // in the splash. It is checked through tasksDone once the menu is there.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(loader.tasks[i]->isDone()) << i;
    EXPECT_TRUE(log.contains("SystemInspector"));
    // The expected level is worked out from this machine's own memory with the same function, so
    // the check holds on a small machine as on a large one.
    EXPECT_EQ(Quality::level(), AutoQualitySettings::levelFor(DeviceFacts::read().systemMemoryMB));
    EXPECT_TRUE(eng.world().findComponents<TimeToLive>(true).empty())
        << "the watchdog went with the start scene";
    EXPECT_EQ(get<Text>("Title").text(), "Quillon");
    shot("splash");

    // The splash holds for its display time of real time, then opens the menu.
    ASSERT_TRUE(runUntil([&] { return eng.time().unscaledTime() - splashFrom > 2.4; }));
    // Still on the splash just past 2.4 seconds, and in the menu before 2.7 below: together the
    // two checks pin the display time to about 2.5 seconds, with room for the frame on which the
    // change falls.
    EXPECT_EQ(scene(), "main");
    // Kept to be compared by address after the scene change: finding some music object in the menu
    // would not show that it is the same one and that the music was not started over.
    GameObject* music = eng.world().find(MenuMusic::kObjectName, true);
    ASSERT_NE(music, nullptr) << "the splash starts the music";
    EXPECT_TRUE(AudioDevice::current().musicPlaying());
    ASSERT_TRUE(reach("Menu"));
    EXPECT_LT(eng.time().unscaledTime() - splashFrom, 2.5 + 0.2);
    EXPECT_TRUE(log.contains("scene flow: \"Menu\" first frame drawn at"));
    EXPECT_EQ(eng.world().find(MenuMusic::kObjectName, true), music) << "one music, carried on";
    EXPECT_TRUE(AudioDevice::current().musicPlaying());
    EXPECT_TRUE(loader.tasksDone()) << "the registration delay is over by then";
    EXPECT_EQ(get<CallOptions>("Screens/Home/Options").loader.get(), &loader)
        << "the button that takes the scene's loader takes the one with the tasks";
    EXPECT_EQ(eng.world().findComponents<LoadScene>(true).size(), 1u);
    frames(20);
    shot("menu");
}

TEST_F(MenuFixture, TooLittleMemoryStopsTheStartOnItsScreen) {
    // Read before the source is replaced and captured by value, so the replacement returns this
    // machine's facts with nothing but the memory changed.
    const DeviceInfo real = DeviceFacts::read();
    DeviceFacts::setSource([real] {
        DeviceInfo d = real;
        d.systemMemoryMB = 511;
        return d;
    });
    // A destructor puts the real source back even when an ASSERT leaves the test early; otherwise
    // the tests that follow in this process would start on a device with 511 MB.
    struct Restore {
        ~Restore() { DeviceFacts::setSource({}); }
    } restore;
    // The file of an earlier run would still have its own first line; with it gone, the line read
    // at the end comes from this start.
    std::filesystem::remove(FileLogger::logFile());
    eng.scenes().loadScene("start");
    ASSERT_TRUE(runUntil([&] { return get<Text>("Status").text() == "Not enough memory !"; }, 300));
    // Well past the boot's few frames and the splash's time.
    frames(300);
    // Seeing the message once would not prove that the start stopped, since it could show for a
    // moment and be passed. After 300 more frames both the scene and the message must be
    // unchanged.
    EXPECT_EQ(scene(), "start");
    EXPECT_EQ(get<Text>("Status").text(), "Not enough memory !");
    std::ifstream in(FileLogger::logFile());
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "0 : Memory too small");
}

TEST_F(MenuFixture, TheMusicComesBackAfterAGamePausedIt) {
    open("Menu");
    frames(2);
    auto* music = eng.world().findComponent<MusicManager>(true);
    ASSERT_NE(music, nullptr);
    music->pauseMusic();
    ASSERT_FALSE(AudioDevice::current().musicPlaying());
    // A scene other than the one where the music was paused: its opening has to bring the music
    // back, and the count below shows that this was done by the existing manager, not by a second
    // one playing beside it.
    open("Options");
    frames(2);
    EXPECT_TRUE(AudioDevice::current().musicPlaying());
    EXPECT_EQ(eng.world().findComponents<MusicManager>(true).size(), 1u);
}

// ---- the home menu ----------------------------------------------------------

struct MenuCase {
    // The object's name below "Screens/Home/", used to build the path that is clicked, and also
    // what the test prints for a failing case.
    const char* button;
    const char* scene;
    const char* page;  // shown when it opens
};

// GoogleTest finds this by the argument's type and prints the button's name for a case. With no
// such function it would print the struct as raw bytes.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.button;
}

class MenuButtons : public MenuFixture, public ::testing::WithParamInterface<MenuCase> {};

// Goes in twice so that both ways out are tried, Escape first and the "Back" button second. The
// page named in the case serves as the expected first page and as part of the path to that button.
TEST_P(MenuButtons, ReachTheirSceneAndEscapeComesBack) {
    const MenuCase& c = GetParam();
    open("Menu");
    click("Screens/Home/" + std::string(c.button));
    ASSERT_TRUE(reach(c.scene));
    auto* m = eng.world().findComponent<UIScreenManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(shownPage(*m), c.page);
    frames(20);
    shot(std::string("scene-") + c.scene);
    escape();
    ASSERT_TRUE(reach("Menu"));
    // The manager is looked up again rather than reusing m, which belonged to the scene that was
    // just left.
    EXPECT_EQ(shownPage(*eng.world().findComponent<UIScreenManager>()), "Home");
    // Back by the button too.
    click("Screens/Home/" + std::string(c.button));
    ASSERT_TRUE(reach(c.scene));
    click("Screens/" + std::string(c.page) + "/Back");
    EXPECT_TRUE(reach("Menu"));
}

// The last argument turns the scene into the end of the test's name. GoogleTest takes only
// letters, digits and underscores there, and no name twice, which is why the scene is used and not
// free text.
INSTANTIATE_TEST_SUITE_P(Menu, MenuButtons,
                         ::testing::Values(MenuCase{"Options", "Options", "Settings"},
                                           MenuCase{"Infos", "Infos", "About"},
                                           MenuCase{"Rules", "Rules", "Slides"}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Holds whichever of the two scenes the build has. The first half checks the menu as it is; the
// second registers an empty scene for each target still lacking and checks that the same menu then
// leads to both.
TEST_F(MenuFixture, PlayButtonsLeadToTheirScenesOnceTheyExist) {
    const std::pair<const char*, const char*> plays[] = {{"Play local", "Launcher"},
                                                         {"Play online", "OnlineLobby"}};
    // A scene this build lacks leaves its button disabled, and explained.
    open("Menu");
    // One notice serves both buttons, so this gathers over the loop: with "Launcher" there and
    // "OnlineLobby" not, it ends true and the notice must exist, though only one button is
    // disabled.
    bool missing = false;
    for (const auto& [button, target] : plays) {
        const bool there = eng.scenes().hasScene(target);
        missing = missing || !there;
        EXPECT_EQ(get<Button>("Screens/Home/" + std::string(button)).interactable, there) << button;
        // A button that works is not pressed here, because it would leave the menu that the rest
        // of the loop still examines.
        if (there) continue;
        click("Screens/Home/" + std::string(button));
        frames(10);
        EXPECT_EQ(scene(), "Menu") << button;
    }
    EXPECT_EQ(find("Screens/Home/Not yet") != nullptr, missing);

    // With both scenes there, the same menu leads to each.
    for (const auto& [button, target] : plays)
        if (!eng.scenes().hasScene(target))
            eng.scenes().registerScene(target, [name = target](SceneBuild& b) { b.create(name); });
    // The extra scenes were registered after the first menu was built, and each pass leaves the
    // menu for its target, so every pass opens it afresh before looking at the buttons.
    for (const auto& [button, target] : plays) {
        open("Menu");
        EXPECT_EQ(find("Screens/Home/Not yet"), nullptr);
        ASSERT_TRUE(get<Button>("Screens/Home/" + std::string(button)).interactable);
        click("Screens/Home/" + std::string(button));
        EXPECT_TRUE(reach(target)) << button;
    }
}

// A whole local game as a player meets it: from the menu through the set-up
// into the game, a move, the give-up asked and cancelled, asked again and
// confirmed, the end dialog, "Play again" and the new game's first move. An
// error line must mean an error: none may come on this way, and nothing may
// say that a game is not recorded.
TEST_F(MenuFixture, AGameFromTheMenuToItsEndAndAgainLogsNoError) {
    namespace fs = std::filesystem;
    // The process id keeps two test processes running at the same time from writing into one
    // folder.
    const fs::path data = fs::temp_directory_path() / ("menus-data-" + std::to_string(::getpid()));
    engine::StorageFolders::setDataDir(data);
    // The board is a single object that outlives scenes and tests, so a computer side left by an
    // earlier game is cleared before this one starts.
    Board4::getInstance().nonHumanPlayer = 0;
    engine::LogCapture log;
    open("Menu");
    click("Screens/Home/Play local");
    ASSERT_TRUE(reach("Launcher"));
    frames(20);
    auto* refs = eng.world().findComponent<LauncherSceneRefs>();
    ASSERT_NE(refs, nullptr);
    click(centre(refs->start->gameObject()));
    GameSceneController* ctl = nullptr;
    // Does two jobs: it points ctl at the controller of the scene now loaded, and it tells whether
    // a game is under way, which needs a board and a side to move. After "Play again" it must run
    // before ctl is used, since the old controller went with its scene.
    auto game = [&] {
        ctl = eng.world().findComponent<GameSceneController>();
        return ctl && ctl->board && Board4::getInstance().currentPlayer != 0;
    };
    ASSERT_TRUE(runUntil(game));
    frames(30);
    // A control that is not shown fails and is not clicked. The ASSERT leaves this lambda and not
    // the test, so the steps after it still run. The 20 frames let the menu or dialog it opens
    // settle before the next tap.
    auto tap = [&](const engine::Ref<engine::Button>& b) {
        ASSERT_TRUE(b && b->gameObject().activeInHierarchy()) << "no such control shown";
        click(centre(b->gameObject()));
        frames(20);
    };
    auto firstMove = [&] {
        // White's middle pawn north: a capture, then the turn ends.
        const int mover = Board4::getInstance().currentPlayer;
        // Both sides step onto the same point in the middle, (4, 2): white, player 1, from row 3
        // and black from row 1. The move therefore works whichever side opens the new game.
        const engine::Vec2 from = ctl->pointOnScreen(4, mover == 1 ? 3 : 1);
        const engine::Vec2 to = ctl->pointOnScreen(4, 2);
        platform->router().pointerDown(0, from);
        // A frame runs between the press, the move and the release, so the game handles each in a
        // frame of its own.
        frames(1);
        platform->router().pointerMove(0, to);
        frames(1);
        platform->router().pointerUp(0, to);
        frames(40);
        EXPECT_GT(Board4::getInstance().moveCount, 0) << "the move was not made";
    };
    firstMove();
    // Read after the first move has ended the turn, so this is the side now to move. Players count
    // from 1 and the button arrays from 0: if white opened, player is 2 and its controls are at
    // index 1.
    const int player = Board4::getInstance().currentPlayer;
    tap(ctl->pauseButton[player - 1]);
    tap(ctl->giveUpButton);
    tap(ctl->cancelGiveUp[player - 1]);
    // Has to be checked before the second round of taps, because the confirmed give-up writes that
    // very word into the same log.
    EXPECT_FALSE(log.contains("surrendered")) << "cancelled, nobody gave up";
    tap(ctl->pauseButton[player - 1]);
    tap(ctl->giveUpButton);
    tap(ctl->confirmGiveUp[player - 1]);
    EXPECT_TRUE(log.contains(std::to_string(player) + " surrendered !"));
    ASSERT_TRUE(runUntil(
        [&] { return ctl->endDialog && ctl->endDialog->gameObject().activeInHierarchy(); }));
    frames(30);
    tap(ctl->playAgainButton);
    // game() comes first so that ctl already belongs to the new scene. The move count tells the
    // new game from the old one, whose count was left above 0 by the first move.
    ASSERT_TRUE(runUntil([&] { return game() && Board4::getInstance().moveCount == 0; }));
    frames(30);
    firstMove();

    // The error lines are gathered into one text and compared with an empty one, so a failure
    // shows all of them together.
    std::string errors;
    for (const auto& l : log.lines())
        if (l.level == engine::LogLevel::Error) errors += l.text + "\n";
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(log.contains("not recorded"));
    engine::StorageFolders::setDataDir({});
    // The form of remove_all that takes an error code does not throw, so a folder that cannot be
    // deleted does not fail a test that has already passed.
    std::error_code ec;
    fs::remove_all(data, ec);
}

// Adds a task that never ends by itself to the loader, so the change of scene stays pending for as
// long as the test wants to look at the loading page.
TEST_F(MenuFixture, ASceneChangeHeldByAStartUpTaskShowsTheLoadingPage) {
    open("Menu");
    LoadScene& loader = LoadScene::instance();
    // Placed on the loader's own object, so the task lives where the loader lives and does not go
    // away with the menu scene.
    auto& held = loader.gameObject().addComponent<HeldTask>();
    loader.tasks.emplace_back(&held);
    auto* m = eng.world().findComponent<UIScreenManager>();
    click("Screens/Home/Options");
    EXPECT_EQ(shownPage(*m), "Loading") << "the menu is gone at once, so no second press";
    GameObject& notice = at("Screens/Loading/Notice");
    // The notice must still be hidden after these 6 frames and be shown after the 30 that follow,
    // 36 in all; its delay may lie anywhere between.
    frames(6);
    EXPECT_FALSE(notice.activeSelf()) << "a short wait does not flash the notice";
    frames(30);
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_EQ(notice.getComponent<Text>()->text(), "Chargement\u2026");
    EXPECT_EQ(scene(), "Menu");
    held.done = true;
    EXPECT_TRUE(reach("Options"));
}

TEST_F(MenuFixture, TheQuitQuestionAsksBeforeQuitting) {
    open("Menu");
    // Every step below stays in this one menu scene, so the reference holds for the whole test.
    auto& dialogs = *eng.world().findComponent<UIDialogManager>();
    escape();
    frames(15);
    ASSERT_TRUE(dialogs.dialogShown()) << "Escape on the home menu asks";
    EXPECT_EQ(dialogs.title->text(), "Quitter le jeu\u202F?");
    EXPECT_EQ(dialogs.message->text(), "Vos réglages sont conservés.");
    EXPECT_EQ(get<Text>("Dialogs/Generic dialog/Window/Answers/Yes/Text").text(), "Oui");
    // The same dialog can show a third answer; for a plain yes or no question it has to be hidden.
    EXPECT_FALSE(at("Dialogs/Generic dialog/Window/Answers/Cancel").activeSelf());
    shot("quit-question");

    click("Dialogs/Generic dialog/Window/Answers/No");
    frames(15);
    EXPECT_FALSE(dialogs.dialogShown());
    EXPECT_FALSE(eng.quitRequested());

    // Escape on the question cancels it, and that press is not taken as a
    // second Escape that asks again.
    escape();
    frames(15);
    ASSERT_TRUE(dialogs.dialogShown());
    escape();
    frames(15);
    EXPECT_FALSE(dialogs.dialogShown());
    EXPECT_FALSE(eng.quitRequested());

    // A back key tapped within one frame opens the question, which stays.
    Input::instance().queueKey(Key::Escape, true);
    Input::instance().queueKey(Key::Escape, false);
    frames(15);
    EXPECT_TRUE(dialogs.dialogShown()) << "the tap that asked is not also its answer";
    // Closes the question again, so that the one checked next can only come from the "Quit"
    // button.
    escape();
    frames(15);

    click("Screens/Home/Quit");
    frames(15);
    ASSERT_TRUE(dialogs.dialogShown());
    click("Dialogs/Generic dialog/Window/Answers/Yes");
    frames(2);
    // Kept for the end because the request is only a flag: the engine still runs here, and the
    // earlier steps could not check that it is unset once it had been raised.
    EXPECT_TRUE(eng.quitRequested());
}

// ---- the game in progress -------------------------------------------------------

class ResumeOffer : public MenuFixture {
protected:
    // The member dir is initialised before this body runs. The folder is emptied first because its
    // name depends on the process id alone, and the whole-game test above uses the same name.
    ResumeOffer() {
        std::filesystem::remove_all(dir);
        engine::StorageFolders::setDataDir(dir);
    }
    // Runs after a failed ASSERT as well, so the next test finds neither this folder's files nor
    // this data folder in use.
    ~ResumeOffer() override {
        std::filesystem::remove_all(dir);
        engine::StorageFolders::setDataDir({});
    }
    // The constructor removed the folder, so it is made here. The temporary stream closes at the
    // end of its statement, which puts the whole text on disk before a scene is opened, and binary
    // mode keeps the bytes as given for the later comparison.
    void write(const std::string& text) {
        std::filesystem::create_directories(dir);
        std::ofstream(GameRecording::inProgressFile(), std::ios::binary) << text;
    }
    // Three turns in two rounds: white f3 to e3, black's capture chain starting from h4, then
    // white back from e3 to f3. Black is therefore to move, with a white pawn on f3 and nothing on
    // e3, and the resume test checks exactly that.
    static GameInProgress game() {
        GameInProgress g;
        g.texts = {{"nameJWhite", "Ravo"}, {"nameJBlack", "Noro"}, {"miniName", "OLDPAPER"}};
        g.numbers = {{"playerMain", 1}};
        g.game = {"Ravo", "Noro", "OLDPAPER", "2024-05-01T12:34:56Z", {}};
        Parsed<GameRecord> r = parseMoveText("1. f3-e3W h4-g3A-f3W-f2A\n2. e3-f3W");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a game.
        EXPECT_TRUE(r);
        g.game.game = r.value();
        return g;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("menus-data-" + std::to_string(::getpid()));
};

// A save that does not read back is set aside, as it was, and the menu opens
// without a question.
TEST_F(ResumeOffer, ADamagedSaveIsSetAsideAndTheMenuOpens) {
    // Each damaged case but the first is made from this good text, so it differs from a valid save
    // in one respect. The illegal step replaces the last "e3-f3W" and all that follows it.
    const std::string good = writeGameInProgress(game());
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not a save", "garbage\n"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"an illegal step", good.substr(0, good.rfind("e3-f3W")) + "e3-e2\n"},
        {"a game already over", good + "white gives up\n"},
    };
    // Follows the number in the name of the set-aside file. The folder is not emptied between
    // cases, so the four files are numbered 1 to 4 in the order of the list, and none may
    // overwrite an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        // A new capture for each case; one shared by all would let the first case's line satisfy
        // the check for the others.
        LogCapture log;
        open("Menu");
        ++n;
        const auto& dialogs = *eng.world().findComponent<UIDialogManager>();
        EXPECT_FALSE(dialogs.dialogShown());
        EXPECT_TRUE(at("Screens/Home").activeInHierarchy());
        EXPECT_FALSE(std::filesystem::exists(GameRecording::inProgressFile()));
        const auto aside = dir / ("game-in-progress.damaged-" + std::to_string(n) + ".txt");
        ASSERT_TRUE(std::filesystem::exists(aside));
        std::ifstream in(aside, std::ios::binary);
        std::ostringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), c.text) << "kept as it was";
        EXPECT_TRUE(log.contains("is set aside as"));
    }
}

// A good save is offered: no removes it, yes opens its game where it stood.
TEST_F(ResumeOffer, AGoodSaveIsOfferedAndResumedOrDropped) {
    // "No" comes first because it stays in the menu, while "yes" leaves for the game. The save is
    // written again on each pass, since "no" removes it.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        write(writeGameInProgress(game()));
        open("Menu");
        const auto& dialogs = *eng.world().findComponent<UIDialogManager>();
        ASSERT_TRUE(dialogs.dialogShown());
        EXPECT_EQ(dialogs.message->text(),
                  "Continuer la partie en cours\u202F?\n"
                  "Ravo contre Noro\nVieux papier \u00b7 coup 2")
            << "the question names the players, the theme and the round the game stands in";
        click(yes ? "Dialogs/Generic dialog/Window/Answers/Yes"
                  : "Dialogs/Generic dialog/Window/Answers/No");
        frames(2);
        if (!yes) {
            EXPECT_FALSE(std::filesystem::exists(GameRecording::inProgressFile()));
            EXPECT_EQ(scene(), "Menu");
            continue;
        }
        ASSERT_TRUE(reach("OLDPAPER"));
        // Resuming also puts the saved names into the settings, where the game scene reads them.
        EXPECT_EQ(engine::Settings::instance().getString("nameJBlack"), "Noro");
        const Board4& b = Board4::getInstance();
        EXPECT_EQ(b.currentPlayer, 2) << "white played the third turn: black to move";
        // Columns and rows count from 0, so f3 is column 5, row 2, and e3 is column 4, row 2. The
        // mask drops whatever else a point's value holds beside the pawn.
        EXPECT_EQ(b.getPawnAt(5, 2) & Board::MASK_PAWN, Board::PAWN_IS_WHITE) << "f3";
        EXPECT_EQ(b.getPawnAt(4, 2) & Board::MASK_PAWN, 0u) << "e3";
    }
}

// ---- the scenes the menu opens ------------------------------------------------

TEST_F(MenuFixture, OptionsChangeTheLanguageAndTheVolumesAndKeepThem) {
    open("Options");
    Slider& music = get<Slider>("Screens/Settings/Card/Music");
    Slider& sound = get<Slider>("Screens/Settings/Card/Sounds");
    EXPECT_FLOAT_EQ(music.value(), 0.5f) << "first showing";
    PointerRouter& r = platform->router();
    // Moves in two steps from the middle of the handle. The distance of 800 used below is meant to
    // overshoot the track, so the values end exactly at 0 and 1 wherever the slider stood.
    auto drag = [&](Slider& s, float by) {
        const Vec2 from = centre(s.handleRect->gameObject());
        r.pointerDown(0, from);
        r.pointerMove(0, from + Vec2{by / 4, 0});
        r.pointerMove(0, from + Vec2{by, 0});
        r.pointerUp(0, from + Vec2{by, 0});
        frames(2);
    };
    drag(music, -800);
    drag(sound, 800);
    EXPECT_FLOAT_EQ(music.value(), 0.0f);
    EXPECT_FLOAT_EQ(sound.value(), 1.0f);
    EXPECT_EQ(get<Text>("Screens/Settings/Card/Music value").text(), "0 %");
    // A new Settings object reads the file itself, so the value must have been written out and not
    // merely be held in memory. The default of -1 tells a key that was never saved from a saved 0.
    EXPECT_FLOAT_EQ(Settings(settingsFile).getFloat("MusicVolume", -1), 0.0f) << "saved";
    EXPECT_FLOAT_EQ(Settings(settingsFile).getFloat("SoundVolume", -1), 1.0f);
    EXPECT_FLOAT_EQ(AudioDevice::current().musicVolume(), 0.0f) << "heard at once";

    Dropdown& language = get<Dropdown>("Screens/Settings/Card/Language");
    // Options are counted from 0 in the order of the list: 1 is English and 2 is Malagasy. The
    // lambda refers to this scene's dropdown, so it can be used only until the scene is opened
    // again.
    auto pick = [&](int option) {
        click(centre(language.gameObject()));
        ASSERT_TRUE(language.expanded());
        frames(1);
        click(centre(language.optionButtons()[option]->gameObject()));
        frames(1);
    };
    // Escape with the list open closes the list and stays.
    click(centre(language.gameObject()));
    ASSERT_TRUE(language.expanded());
    escape();
    EXPECT_FALSE(language.expanded());
    // Time enough for a change of scene to show, had the same Escape also been taken as leaving
    // the page.
    frames(10);
    EXPECT_EQ(scene(), "Options");

    pick(1);
    EXPECT_EQ(Settings(settingsFile).getString("Langue"), "English");
    EXPECT_EQ(get<Text>("Screens/Settings/Card/Music label").text(), "Music volume");
    EXPECT_EQ(get<Text>("Screens/Settings/Back/Text").text(), "Back");

    // Everything is as it was left when the screen opens again.
    open("Options");
    EXPECT_FLOAT_EQ(get<Slider>("Screens/Settings/Card/Music").value(), 0.0f);
    EXPECT_FLOAT_EQ(get<Slider>("Screens/Settings/Card/Sounds").value(), 1.0f);
    EXPECT_EQ(get<Text>("Screens/Settings/Card/Language/Caption").text(), "English");
    EXPECT_EQ(get<Text>("Screens/Settings/Card/Sounds label").text(), "Sound volume");

    // The reopened scene has a dropdown of its own, while pick still refers to the old one, so the
    // same steps are written out here for the new control.
    Dropdown& again = get<Dropdown>("Screens/Settings/Card/Language");
    click(centre(again.gameObject()));
    frames(1);
    click(centre(again.optionButtons()[2]->gameObject()));
    frames(1);
    EXPECT_EQ(get<Text>("Screens/Settings/Card/Music label").text(), "Hamafin\u2019ny mozika");
    EXPECT_EQ(Settings(settingsFile).getString("Langue"), "Malagasy");
    // The player profiles: a page of the set-up scene, once there is one.
    const bool profiles = eng.scenes().hasScene(kProfilesScene);
    ASSERT_EQ(get<Button>("Screens/Settings/Card/Profiles").interactable, profiles);
    if (!profiles) return;
    click("Screens/Settings/Card/Profiles");
    ASSERT_TRUE(reach(kProfilesScene));
    frames(3);
    bool shown = false;
    // The set-up scene may have more than one screen manager, so it is enough that one of them
    // shows the profiles page.
    for (UIScreenManager* m : eng.world().findComponents<UIScreenManager>())
        shown = shown || shownPage(*m) == kProfilesPage;
    EXPECT_TRUE(shown) << "the profiles page, not the set-up's first";
    EXPECT_EQ(eng.world().find("Page on arrival", true), nullptr) << "gone once done";
}

TEST_F(MenuFixture, OptionsSayWhetherATurnEndsByItselfAndKeepTheChoice) {
    struct Case {
        const char* language;
        const char* text;
    } cases[] = {
        {"Fran\u00e7ais", "Finir mon tour tout seul quand il ne reste aucun coup"},
        {"English", "End my turn by itself when no move is left"},
        {"Malagasy", "Hamarana ho azy ny anjarako rehefa tsy misy famindrana intsony"},
    };
    // The language is stored before the scene opens, and the label is looked up anew in each scene
    // that opens.
    for (const Case& c : cases) {
        engine::Settings::instance().setString("Langue", c.language);
        open("Options");
        EXPECT_EQ(get<Text>("Screens/Settings/Card/Auto end turn/Label").text(), c.text);
    }
    // With a stored choice the next check would read that choice; removing the key is what makes
    // it test the default.
    engine::Settings::instance().deleteKey("autoEndTurn");
    open("Options");
    Toggle& toggle = get<Toggle>("Screens/Settings/Card/Auto end turn");
    EXPECT_TRUE(toggle.isOn()) << "on until a person turns it off";
    click("Screens/Settings/Card/Auto end turn");
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(Settings(settingsFile).getInt("autoEndTurn", -1), 0) << "saved at once";
    open("Options");
    // Looked up again instead of using toggle, which belongs to the scene closed by opening
    // "Options" a second time.
    EXPECT_FALSE(get<Toggle>("Screens/Settings/Card/Auto end turn").isOn()) << "as it was left";
    click("Screens/Settings/Card/Auto end turn");
    EXPECT_EQ(Settings(settingsFile).getInt("autoEndTurn", -1), 1);
}

TEST_F(MenuFixture, RulesSlidesGoNextPreviousToEachSectionAndBack) {
    open("Rules");
    RulesPager& pager = get<RulesPager>("Screens/Slides");
    GameObject& window = at("Screens/Slides/Window");
    // The slide in view fills the window from its top edge.
    auto inView = [&](int slide) {
        // Corner 1 lies on the top edge and corner 0 on the bottom one, with y growing upwards.
        // The tops must agree to within 1, and the slide's bottom may not lie more than 1 below
        // the window's.
        Vec2 w[4], s[4];
        window.getComponent<RectTransform>()->worldCorners(w);
        // Objects are named from 1 and slides counted from 0, so inView(2) looks at "Slide 3". The
        // page number shown follows the names: slide 1 reads "2 / 9".
        at("Screens/Slides/Window/Scaled/Strip/Slide " + std::to_string(slide + 1))
            .getComponent<RectTransform>()
            ->worldCorners(s);
        return std::fabs(w[1].y - s[1].y) < 1.0f && s[0].y >= w[0].y - 1.0f;
    };
    const Button& prev = get<Button>("Screens/Slides/Previous");
    const Button& next = get<Button>("Screens/Slides/Next");
    EXPECT_EQ(pager.slide(), 0);
    EXPECT_TRUE(inView(0));
    EXPECT_FALSE(prev.interactable);
    EXPECT_EQ(get<Text>("Screens/Slides/Page number").text(), "1 / 9");

    click("Screens/Slides/Next");
    click("Screens/Slides/Next");
    EXPECT_EQ(pager.slide(), 2);
    EXPECT_TRUE(inView(2));
    click("Screens/Slides/Previous");
    EXPECT_EQ(pager.slide(), 1);
    EXPECT_TRUE(prev.interactable);
    EXPECT_EQ(get<Text>("Screens/Slides/Page number").text(), "2 / 9");

    // Each section button lands on its section's first slide, from anywhere.
    const std::pair<const char*, int> sections[] = {{"RULES_TAB_CAPTURE", 4},
                                                    {"RULES_TAB_MULTIPLE", 5},
                                                    {"RULES_TAB_MOVES", 3},
                                                    {"RULES_TAB_PRESENTATION", 1},
                                                    {"RULES_TAB_MULTIPLE", 5}};
    // The order of the list makes the jumps go both forwards and backwards through the slides. It
    // has to end on slide 5, because the loop after this one expects to step on to slide 6.
    for (const auto& [button, slide] : sections) {
        click("Screens/Slides/" + std::string(button));
        EXPECT_EQ(pager.slide(), slide) << button;
        EXPECT_TRUE(inView(slide)) << button;
        frames(1);
        EXPECT_EQ(get<Image>("Screens/Slides/" + std::string(button)).color,
                  uikit::palette().accent)
            << "the section in view is lit";
    }
    // Past the multiple-capture section start, Next goes on slide by slide.
    for (int k = 6; k < pager.slideCount(); ++k) {
        click("Screens/Slides/Next");
        EXPECT_EQ(pager.slide(), k);
        EXPECT_TRUE(inView(k));
    }
    frames(15);
    shot("rules-last");
    EXPECT_FALSE(next.interactable);
    click("Screens/Slides/Next");
    EXPECT_EQ(pager.slide(), pager.slideCount() - 1);

    // Escape retraces the slides shown, then leaves.
    escape();
    // The slides shown last were 6, 7 and 8, so one Escape leads from 8 to 7 and the next to 6.
    // The press on the disabled "Next" must not have added a step of its own.
    EXPECT_EQ(pager.slide(), 7);
    escape();
    EXPECT_EQ(pager.slide(), 6);
    // Goes back through the section jumps as well, about a dozen slides in all, so 30 is a bound
    // against an endless loop. It stops once the scene has changed, since one more Escape on the
    // home menu would ask the quit question.
    for (int k = 0; k < 30 && scene() == "Rules"; ++k) escape();
    EXPECT_TRUE(reach("Menu"));
}

TEST_F(MenuFixture, InfosShowsTheVersionAndPagesAndItsLinksOnlyWithAnAddress) {
    // Only the product's address is stored. The maker's and the social link have none, so one page
    // shows a working link beside disabled ones.
    Settings::instance().setString(kProductSiteKey, "https://example.org/quillon");
    const std::string opener = WebBrowser::opener();
    // "true" is a command that does nothing and succeeds, so pressing a link starts no browser on
    // the machine running the tests. The former opener is put back once the links have been
    // pressed.
    WebBrowser::setOpener("true");
    open("Infos");
    auto& m = *eng.world().findComponent<UIScreenManager>();
    EXPECT_EQ(get<Text>("Screens/About/Version").text(), "Quillon 0.1");
    EXPECT_FALSE(get<Button>("Screens/About/Previous").interactable);
    click("Screens/About/Next");
    EXPECT_EQ(shownPage(m), "Credits");
    click("Screens/Credits/Next");
    EXPECT_EQ(shownPage(m), "Links");
    EXPECT_FALSE(get<Button>("Screens/Links/Next").interactable);
    EXPECT_FALSE(get<Button>("Screens/Links/Maker site").interactable);
    EXPECT_FALSE(get<Button>("Screens/Links/Social page").interactable);
    ASSERT_TRUE(get<Button>("Screens/Links/Product site").interactable);
    EXPECT_NE(find("Screens/Links/Unset"), nullptr);
    LogCapture log;
    click("Screens/Links/Maker site");
    click("Screens/Links/Product site");
    EXPECT_TRUE(log.contains("Infos: opening https://example.org/quillon"));
    int opened = 0;
    // Each comparison adds 0 or 1, so this counts the lines that begin with the text. Two links
    // were pressed and one line is expected.
    for (const auto& line : log.lines()) opened += line.text.rfind("Infos: opening", 0) == 0;
    EXPECT_EQ(opened, 1) << "the disabled link opened nothing";
    WebBrowser::setOpener(opener);

    click("Screens/Links/Previous");
    EXPECT_EQ(shownPage(m), "Credits");
    click("Screens/Credits/Next");
    // From "Links", reached by "Previous" and then "Next", Escape leads to "Credits", then
    // "About", then the menu. "Previous" must therefore step back along the trail; had it added a
    // page, the second Escape would return to "Links".
    escape();
    frames(15);
    EXPECT_EQ(shownPage(m), "Credits");
    escape();
    frames(15);
    EXPECT_EQ(shownPage(m), "About");
    escape();
    EXPECT_TRUE(reach("Menu"));
}

TEST_F(MenuFixture, TheBugReportSaysWhatBecameOfEachSend) {
    // A server inside the test process that answers 200 on this one path, so the report is really
    // sent and counted without any outside service.
    LoopbackHttp server({{"/Statistiques/Message", {200, "filed"}}});
    open("Infos");
    auto& m = *eng.world().findComponent<UIScreenManager>();
    m.EnableScreen("Links");
    frames(15);
    click("Screens/Links/Report a problem");
    frames(15);
    ASSERT_EQ(shownPage(m), "Bug report");
    BugReport& report = get<BugReport>("Screens/Bug report");
    auto& summary = get<InputField>("Screens/Bug report/Summary");
    auto result = [&] { return get<Text>("Screens/Bug report/Result").text(); };
    EXPECT_EQ(result(), "");

    // Typed as a player does: a press gives the field the keyboard.
    click("Screens/Bug report/Send");
    // Neither a summary nor an address is set yet, and the summary is asked for first. The address
    // is complained about only after the summary has been typed.
    EXPECT_EQ(result(), TextLocalization::Get("BUG_NEED_SUMMARY"));
    click("Screens/Bug report/Summary");
    ASSERT_TRUE(summary.focused());
    summary.onTextInput("Board freezes");
    click("Screens/Bug report/Send");
    EXPECT_EQ(result(), TextLocalization::Get("BUG_NOT_SET")) << "no service is set by default";

    // Set on the component itself, so the summary typed before is still there and the same page
    // can go on to a real send.
    report.url = server.base() + "/Statistiques/Message";
    click("Screens/Bug report/Send");
    EXPECT_EQ(result(), TextLocalization::Get("BUG_SENDING"));
    EXPECT_FALSE(get<Button>("Screens/Bug report/Send").interactable) << "no second copy";
    ASSERT_TRUE(runUntil([&] { return result() == TextLocalization::Get("BUG_SENT"); }, 1200));
    EXPECT_TRUE(get<Button>("Screens/Bug report/Send").interactable);
    // Of the three presses on "Send" only the last may reach the server, and it may do so once.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(summary.text(), "Board freezes");
    shot("bug-report-sent");

    // The line follows the language.
    TextLocalization::SelectLanguage("English");
    frames(2);
    // The text was shown before the language changed, so the line has to be translated again in
    // place and not only when a send sets it.
    EXPECT_EQ(result(), "Thank you! Your report was sent.");
    escape();
    frames(15);
    EXPECT_EQ(shownPage(m), "Links");
}

TEST_F(MenuFixture, TheRatingPromptComesAtItsLaunchAsTheMenusDialog) {
    const std::string opener = WebBrowser::opener();
    WebBrowser::setOpener("true");
    struct Case {
        const char* button;
        // The launch count expected after the answer. "Never" and "Rate" store the same number, so
        // the logged word below is what tells those two answers apart.
        int stored;
        const char* logged;
    };
    for (const Case c : {Case{"Later", CallToActionManager::LATER_COUNT, "later"},
                         Case{"Never", CallToActionManager::RATED_COUNT, "never"},
                         Case{"Rate", CallToActionManager::RATED_COUNT, "rate"}}) {
        SCOPED_TRACE(c.button);
        Settings::instance().setString(CallToActionManager::RATING_URL_KEY,
                                       "https://example.org/rate");
        // Starting from 4, the first opening counts 5 and shows nothing, and the second counts 6
        // and shows the prompt.
        Settings::instance().setInt(CallToActionManager::LAUNCH_COUNT_KEY, 4);
        // Each loop is a new run: no launch counted yet.
        if (GameObject* o = eng.world().find("Launch counted", true)) o->destroy();
        open("Menu");
        EXPECT_FALSE(at("Dialogs/Rating prompt").activeSelf()) << "the fifth launch";
        EXPECT_EQ(Settings::instance().getInt(CallToActionManager::LAUNCH_COUNT_KEY), 5);
        // This object marks that the present run has been counted. Destroying it makes the next
        // opening of the menu count as another launch without starting the program again.
        if (GameObject* o = eng.world().find("Launch counted", true)) o->destroy();
        open("Menu");
        ASSERT_TRUE(at("Dialogs/Rating prompt").activeSelf()) << "the sixth";
        auto& dialogs = get<UIDialogManager>("Dialogs");
        EXPECT_EQ(dialogs.currentDialog.get(), &at("Dialogs/Rating prompt"));
        // The button lies under the open prompt; pressing it must neither open the quit question
        // nor queue it for later in place of the prompt.
        click("Screens/Home/Quit");
        EXPECT_FALSE(at("Dialogs/Generic dialog").activeSelf()) << "one dialog at a time";
        LogCapture log;
        click("Dialogs/Rating prompt/Window/" + std::string(c.button));
        frames(15);
        EXPECT_FALSE(at("Dialogs/Rating prompt").activeSelf());
        EXPECT_FALSE(dialogs.dialogShown());
        EXPECT_EQ(Settings::instance().getInt(CallToActionManager::LAUNCH_COUNT_KEY), c.stored);
        EXPECT_TRUE(log.contains(std::string("menu: rating prompt, ") + c.logged));
        // Coming back to the menu in the same run is not a launch.
        open("Menu");
        // Stricter than the check for the fifth launch: there the prompt exists but is inactive,
        // here the menu must hold no such object at all.
        EXPECT_EQ(find("Dialogs/Rating prompt"), nullptr);
        EXPECT_EQ(Settings::instance().getInt(CallToActionManager::LAUNCH_COUNT_KEY), c.stored);
    }
    WebBrowser::setOpener(opener);
}

// ---- what every scene shows -----------------------------------------------------

TEST_F(MenuFixture, EveryKeyOfEveryMenuSceneHasATextInEveryLanguage) {
    // These keys are asked for by code and sit on no label, so the walk through the scenes cannot
    // find them. Another key used that way has to be added here to be checked.
    std::vector<std::string> keys = {"QUIT_TITLE", "QUIT_MESSAGE", "RESUME_TITLE",
                                     "RESUME_MESSAGE"};  // asked in code
    for (const char* name : kMenuScenes) {
        GameObject& root = built(name);
        const std::vector<std::string> used = LocalizedKeys(root);
        // Guards against a walk that finds nothing: with no keys collected, the check for lacking
        // texts would pass without having looked at anything.
        EXPECT_GE(used.size(), 2u) << name;
        keys.insert(keys.end(), used.begin(), used.end());
        settle();
    }
    // ADD_FAILURE does not stop the test, so one run lists every key without a text, each with its
    // languages.
    for (const MissingText& m : MissingTexts(keys)) {
        std::string langs;
        for (const auto& l : m.languages) langs += " " + l;
        ADD_FAILURE() << m.key << (m.absent ? " is not in the tables" : " has no text in") << langs;
    }
}

namespace {

// The labels under root whose text, laid out as it is drawn (the font size
// and wrap width on the screen), does not fit the label's rectangle.
std::vector<std::string> overflowing(Platform& platform, GameObject& root) {
    // One entry for each label that does not fit, naming the label, the reason and the text. An
    // empty result means that all of them fit.
    std::vector<std::string> out;
    Graphics& g = platform.graphics();
    for (Text* t : root.getComponentsInChildren<Text>(true)) {
        if (t->text().empty() || !t->rectTransform()) continue;
        const ViewBox box = viewBoxOf(*t->rectTransform(), g.height());
        TextStyle style;
        // The font size in pixels on this screen, rounded, and never under 4: size 30 at a scale
        // of 0.5 is measured at 15, while at 0.1 it is measured at 4 and not 3.
        style.pixelSize = std::max(4, static_cast<int>(std::lround(t->fontSize * box.scaleY)));
        style.bold = t->bold;
        style.markup = t->richText();
        // A wrap width of 0 stands for no wrapping. A wrapped label narrower than one pixel is
        // therefore given 1, since the cast to 0 would turn its wrapping off.
        style.wrapWidth = t->wrap ? std::max(1, static_cast<int>(box.rect.w)) : 0;
        const auto [w, h] = g.texts().measure(t->text(), style);
        std::string why;
        if (w > box.rect.w + 0.5f)
            why = "too wide (" + std::to_string(w) + " > " + std::to_string(box.rect.w) + ")";
        // Overwrites a reason found before, as the check of single words below does, so a label is
        // reported once with the last reason that applies.
        if (h > box.rect.h + 0.5f)
            why = "too tall (" + std::to_string(h) + " > " +
                  std::to_string(static_cast<int>(box.rect.h)) + ")";
        // A word wider than the label would be broken between letters.
        style.wrapWidth = 0;
        std::istringstream words(t->text());
        for (std::string word; words >> word;)
            if (g.texts().measure(word, style).first > box.rect.w + 0.5f)
                why = "\"" + word + "\" is wider than the label";
        if (!why.empty()) out.push_back(t->gameObject().name() + ": " + why + ": " + t->text());
    }
    return out;
}

}  // namespace

TEST_F(MenuFixture, NoLabelOverflowsItsBoxInAnyLanguage) {
    for (const char* language : kLanguages) {
        Settings::instance().setString("Langue", language);
        for (const char* name : kMenuScenes) {
            for (const std::string& o : overflowing(*platform, built(name)))
                ADD_FAILURE() << language << ", " << name << ": " << o;
            settle();
        }
        // The quit question, asked.
        open("Menu");
        // The question's text is set when it is asked, so its labels are measured after Escape has
        // opened it.
        escape();
        frames(15);
        for (const std::string& o : overflowing(*platform, at("Dialogs")))
            ADD_FAILURE() << language << ", quit question: " << o;
        if (std::string(language) == "Malagasy") shot("quit-question-mg");
    }
}

// The set-up's theme card with each theme chosen: its caption, the theme's
// name and the change button each within its box, in every language.
TEST_F(MenuFixture, TheThemeCardHoldsEveryThemesNameInEveryLanguage) {
    for (const char* language : kLanguages)
        for (const char* theme : {"SIMPLEWOOD", "MICROCOSMOS", "OLDPAPER", "SWEETCANDY"}) {
            Settings& s = Settings::instance();
            s.setString("Langue", language);
            s.setString("miniName", theme);
            GameObject& root = built("Launcher");
            frames(3);  // the name shown and fitted
            GameObject* card = nullptr;
            for (RectTransform* rt : root.getComponentsInChildren<RectTransform>(true))
                if (rt->gameObject().name() == "BoardCard") card = &rt->gameObject();
            ASSERT_NE(card, nullptr);
            const Text* name = card->findChild("ThemeName")->getComponent<Text>();
            // Makes sure that the stored theme is the one on the card, since otherwise the
            // measuring below would test the same name again and again.
            EXPECT_EQ(name->text(), TextLocalization::Get(std::string("THEME_") + theme));
            std::vector<std::string> labels;
            for (const Text* t : card->getComponentsInChildren<Text>(true))
                labels.push_back(t->text());
            // The caption, the theme's name and the change button. The count also shows that there
            // was something to measure; a label added to the card has to be added here.
            EXPECT_EQ(labels.size(), 3u) << language << " " << theme;
            for (const std::string& o : overflowing(*platform, *card))
                ADD_FAILURE() << language << ", " << theme << ": " << o;
            if (std::string(language) == "Malagasy") shot(std::string("setup-theme-mg-") + theme);
        }
}

// The question names the game in every language, each of its lines on one
// line whatever the names: long ones are cut, line breaks go.
TEST_F(ResumeOffer, TheQuestionNamesTheGameAndFitsInEachLanguage) {
    // Short names, a long one on either side, and two long ones with a line break in the second.
    // "Ny" has just two letters, the length that is looked for in the text further down.
    struct Case {
        const char* white;
        const char* black;
    } cases[] = {
        {"Ravo", "Noro"},
        {"Andrianampoinimerina Andriamasinavalona", "Rasoherina"},
        {"Ny", "Ranavalona Rabodonandrianampoinimerina Ramavo"},
        {"Andrianampoinimerina Andriamasinavalona", "Ranavalona\nRabodonandrianampoinimerina"},
    };
    for (const char* language : kLanguages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.white + " / " + c.black);
            Settings::instance().setString("Langue", language);
            // The names are changed in the game's record alone, while the texts saved beside it
            // still say Ravo and Noro. The question must therefore take its names from the record.
            GameInProgress g = game();
            g.game.whiteName = c.white;
            g.game.blackName = c.black;
            write(writeGameInProgress(g));
            open("Menu");
            const auto& dialogs = *eng.world().findComponent<UIDialogManager>();
            ASSERT_TRUE(dialogs.dialogShown());
            const std::string text = dialogs.message->text();
            // The question, the players, the theme and the round.
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            ASSERT_EQ(lines.size(), 3u) << text;
            // Joined so that the checks below do not depend on which of the two lines a language
            // puts the theme or the names in.
            const std::string line = lines[1] + " " + lines[2];
            // The count above sees only the line breaks in the text. A line too long for the label
            // would be wrapped when drawn and still count as one, so its width is measured too.
            for (const std::string& l : lines)
                EXPECT_LE(dialogs.message->widthOf(l),
                          dialogs.message->gameObject().getComponent<RectTransform>()->width())
                    << l;
            const char* themes[] = {"Vieux papier", "Old paper", "Taratasy antitra"};
            EXPECT_TRUE(
                std::any_of(std::begin(themes), std::end(themes),
                            [&](const char* t) { return line.find(t) != std::string::npos; }))
                << "no theme in " << line;
            EXPECT_NE(line.find(" 2"), std::string::npos) << line;
            // Both names keep their start.
            EXPECT_NE(line.find(std::string(c.white).substr(0, 2)), std::string::npos) << line;
            EXPECT_NE(line.find(std::string(c.black).substr(0, 2)), std::string::npos) << line;
            for (const std::string& o : overflowing(*platform, at("Dialogs"))) ADD_FAILURE() << o;
            // c refers into the array, so comparing addresses picks out the second case, which
            // gives one picture for each language.
            if (&c == &cases[1]) {
                frames(15);  // the dialog's opening
                shot(std::string("resume-question-") + language);
            }
            // "No" removes the save, so the next pass starts with just the one it writes itself.
            click("Dialogs/Generic dialog/Window/Answers/No");
            frames(2);
        }
    }
}

// The master's strength row, shown under each card that names it: each
// toggle a touch target, each word on one line, in every language.
TEST_F(MenuFixture, TheMastersStrengthTogglesFitAndAreTouchSized) {
    for (const char* language : kLanguages) {
        Settings& s = Settings::instance();
        s.setString("Langue", language);
        // The row appears only under a card that names the master. With both players set to it
        // there are two rows to measure, and the count below expects both.
        s.setString("nameJ1", "Master(AI)");
        s.setString("nameJ2", "Master(AI)");
        GameObject& root = built("Launcher");
        frames(30);  // past the page's opening fade, for the pictures
        const auto choices = root.getComponentsInChildren<MasterStrengthChoice>(true);
        ASSERT_EQ(choices.size(), 2u);
        for (const MasterStrengthChoice* c : choices) {
            GameObject* row = c->row.get();
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->activeInHierarchy()) << language;
            for (const auto& t : c->toggles) {
                ASSERT_TRUE(t);
                // The caption drawn while the toggle is off; the one drawn
                // while it is on is the same text on the accent.
                GameObject* off = t->gameObject().findChild("Off");
                ASSERT_NE(off, nullptr);
                for (const std::string& o : overflowing(*platform, *off))
                    ADD_FAILURE() << language << ", strength: " << o;
                const auto* rt = t->gameObject().getComponent<RectTransform>();
                EXPECT_GE(rt->width(), 96) << language << " " << t->gameObject().name();
                EXPECT_GE(rt->height(), 96) << language << " " << t->gameObject().name();
            }
        }
        if (std::string(language) == "Malagasy") shot("setup-master-mg");
        if (std::string(language) == "Français") shot("setup-master-fr");
        if (std::string(language) == "English") shot("setup-master-en");
    }
}

TEST_F(MenuFixture, EveryPictureOfTheMenuScenesIsThere) {
    // Captures from the first build on: at the end every line must be at the Info level, so a
    // warning about a picture fails the test even where the name check finds nothing wrong.
    LogCapture log;
    for (const char* name : kMenuScenes) {
        for (Image* img : built(name).getComponentsInChildren<Image>(true)) {
            if (!img->sprite.empty()) {
                EXPECT_TRUE(platform->graphics().sprites().exists(img->sprite))
                    << name << ": " << img->gameObject().name() << " shows " << img->sprite;
            }
        }
        // A few frames are run before the scene is put away, so that what is logged while it is
        // being drawn is captured as well.
        frames(3);
        settle();
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}
