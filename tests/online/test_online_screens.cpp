// The online screens without a connection: the online screen manager's
// navigation and end-of-game hand-over, the back and cancel controls with
// the back key, the chat's system lines and the online switch of the game
// scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "board_view/EndGameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/TextMarkup.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "online/CheckerManagerOnline.h"
#include "online/OnlineControls.h"
#include "online/OnlineUIManager.h"
#include "online/SendMessageAction.h"
#include "rules/board/Board4.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "tests/rules/match/StoredMatch.h"

namespace {

// Runs an engine with no server behind it, stepped by hand through frame() and key(). The
// constructor empties the settings, resets the input, builds three pages under one UIScreenManager
// and an OnlineUIManager with a hidden lobby layout, then opens pages 1 and 2, so each test begins
// on page 2 with two steps back available. Settings, Input and Board4 are reached through shared
// instances, so what one test leaves in them can be met by the next in the same process.
class OnlineScreens : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::LogCapture log;
    // The process id in the name keeps test programs running side by side from sharing one
    // settings file; the destructor removes it.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("quillon-screens-" + std::to_string(::getpid()) + ".json");
    // Declared after eng, so it is destroyed before the engine whose hook it is subscribed to.
    engine::Subscription keys;
    UIScreenManager* screens = nullptr;
    OnlineUIManager* ui = nullptr;

    OnlineScreens() {
        engine::Settings::useFile(file).deleteAll();
        engine::Input::instance().reset();
        // Input starts its new frame ahead of the updates, which lets a key queued just before
        // frame() be seen in that same frame.
        keys = eng.hooks.beforeFrame.subscribe([] { engine::Input::instance().beginFrame(); });
        // The place that leaving the online screens loads; tests check isLoaded("void") to see
        // that the way out was taken.
        eng.scenes().registerScene("void", [](engine::SceneBuild& b) { b.create("VoidRoot"); });
        engine::GameObject& pages = engine::GameObject::create("Screens");
        screens = &pages.addComponent<UIScreenManager>();
        // The pages go back on the back key themselves too.
        for (const char* name : {"Home", "Online", "Lobby"})
            engine::GameObject::create(name, &pages).addComponent<UIScreen>();
        engine::GameObject& o = engine::GameObject::create("OnlineUI");
        ui = &o.addComponent<OnlineUIManager>();
        engine::GameObject& layout = engine::GameObject::create("LobbyLayout");
        // Starts hidden, so a test that finds it active knows the manager switched it on.
        layout.setActive(false);
        ui->lobbyLayout = &layout;
        frame();
        // Opened one after the other so that there is a path to walk back: from 2 to 1, then from
        // 1 to 0.
        screens->EnableScreen(1);
        screens->EnableScreen(2);
    }
    ~OnlineScreens() override {
        engine::Input::instance().reset();
        // Clears the objects while the engine and the log capture still exist, since members are
        // destroyed only after this body.
        eng.world().clear();
        std::filesystem::remove(file);
    }
    // A fixed step of a sixtieth of a second, so results don't depend on how fast the machine
    // runs.
    void frame() { eng.runFrame(1.0 / 60.0); }
    void key(bool down) {
        engine::Input::instance().queueKey(engine::Key::Escape, down);
        frame();
    }
};

TEST_F(OnlineScreens, TheLobbyLayoutFollowsTheConnectionAndTheGame) {
    ui->succeedConnection();
    EXPECT_TRUE(ui->lobbyLayout->activeSelf());
    EXPECT_TRUE(log.contains("Displaying the lobby"));
    ui->beginGame();
    EXPECT_FALSE(ui->lobbyLayout->activeSelf());
    ui->comeBack();
    EXPECT_TRUE(ui->lobbyLayout->activeSelf());
    ui->CreateRoomAndJoin();
    EXPECT_FALSE(ui->lobbyLayout->activeSelf());

    // Set by hand, because the check that a failed connection clears the flag would prove nothing
    // if it were already false.
    ui->onLineLaunched = true;
    ui->failConnection();
    EXPECT_FALSE(ui->onLineLaunched);
    ui->onLineLaunched = true;
    // No connection was ever made here: the call logs an error, yet still has to clear the flag.
    ui->Disconnect();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Disconnect without being connected"));
    EXPECT_FALSE(ui->onLineLaunched);
}

// Runs a call once in the next update, inside a frame, where scene loads
// wait for the frame's end as they do in the game.
struct InFrame : engine::Component {
    std::function<void()> call;
    void update() override {
        // The exchange empties call before running it, so later updates find nothing to do, and a
        // call that sets a new one doesn't lose it.
        if (auto c = std::exchange(call, nullptr)) c();
    }
};

TEST_F(OnlineScreens, AnsweringTheDialogGoesBackAScreenAndToTheEmptyScene) {
    // No page has this index, so the test also fails if the call never runs.
    int page = -1;
    engine::GameObject::create("Call").addComponent<InFrame>().call = [&] {
        ui->acknoledged(DialogAnswer::NO);
        // Read inside the call, before the scene load at the frame's end can take the screen
        // manager away.
        page = screens->currentPage;
    };
    frame();
    EXPECT_EQ(page, 1) << "one screen back";
    EXPECT_TRUE(eng.scenes().isLoaded("void"));
}

TEST_F(OnlineScreens, TheGameOverReachesTheEndDialogBeforeItOpens) {
    engine::GameObject& end = engine::GameObject::create("EndDialog");
    // The dialog stays inactive throughout, so the winner must be handed to it without waiting for
    // it to open.
    end.setActive(false);
    end.addComponent<EndGameManager>();
    ui->endGameDialog = &end;
    Board4::getInstance().endGame(2);
    EXPECT_EQ(end.getComponent<EndGameManager>()->winner, 2);
}

// In a game scene the screens hear the game over on their match's board: an
// end on another board is not this game's.
TEST_F(OnlineScreens, InAGameSceneTheGameOverIsHeardOnTheMatchsBoard) {
    Board own;
    engine::GameObject& canvas = engine::GameObject::create("Game");
    canvas.addComponent<MatchOwner>([&own] { return Match(MatchFacts{}, own); });
    // Placed under the canvas that carries the MatchOwner; the fixture's own manager has no such
    // parent and listens to the shared board.
    engine::GameObject& o = engine::GameObject::create("GameUI", &canvas);
    OnlineUIManager& game = o.addComponent<OnlineUIManager>();
    engine::GameObject& end = engine::GameObject::create("EndDialog");
    end.setActive(false);
    end.addComponent<EndGameManager>();
    game.endGameDialog = &end;
    // Ends the shared board with winner 1: the dialog must stay at 0, and only the 2 from own may
    // reach it.
    Board4::getInstance().endGame(1);
    EXPECT_EQ(end.getComponent<EndGameManager>()->winner, 0);
    own.endGame(2);
    EXPECT_EQ(end.getComponent<EndGameManager>()->winner, 2);
    // The match refers to own, a local that is gone before the fixture clears the world, so the
    // canvas is destroyed and a frame run first.
    canvas.destroy();
    frame();
}

TEST_F(OnlineScreens, TheBackControlGoesBackOncePerPressOfTheBackKey) {
    engine::GameObject& o = engine::GameObject::create("Cancel");
    o.addComponent<CancelConnection>();
    frame();
    key(true);
    for (int i = 0; i < 10; ++i) frame();  // held
    EXPECT_EQ(screens->currentPage, 2) << "nothing while it is held";
    // The release is what counts. Page and control both react to the key, yet the page goes from 2
    // to 1, not to 0.
    key(false);
    EXPECT_EQ(screens->currentPage, 1) << "one Back for the page and the control together";
    o.getComponent<CancelConnection>()->cancel();
    EXPECT_EQ(screens->currentPage, 0);
}

TEST_F(OnlineScreens, TheCancelControlOfAGameGoesBackToTheLobby) {
    engine::GameObject& o = engine::GameObject::create("CancelGame");
    o.addComponent<CancelGame>();
    frame();
    key(true);
    EXPECT_FALSE(eng.scenes().isLoaded("void"));
    key(false);
    EXPECT_TRUE(eng.scenes().isLoaded("void"));
}

TEST_F(OnlineScreens, SystemLinesAreGreyAndShowTheirTextAsGiven) {
    engine::GameObject& o = engine::GameObject::create("Chat");
    auto& action = o.addComponent<SendMessageAction>();
    engine::Text& chat = o.addComponent<engine::Text>();
    action.chatText = &chat;
    action.printSystemMessage("Rija joined");
    // Markup inside a message must show as typed: each "<" is stored as "<lt>", so "<b>" becomes
    // "<lt>b>" and stripMarkup gives back "<b>".
    action.printSystemMessage("<b>Bo</b> left");
    EXPECT_EQ(
        chat.text(),
        "<color=#808080ff>Rija joined</color>\n<color=#808080ff><lt>b>Bo<lt>/b> left</color>\n");
    EXPECT_EQ(engine::stripMarkup(chat.text()), "Rija joined\n<b>Bo</b> left\n");
}

TEST_F(OnlineScreens, TheGamesOnlineObjectIsOnExactlyInOnlineGames) {
    for (int online : {1, 0}) {
        engine::Settings::instance().setInt("isOnline", online);
        engine::GameObject& match = engine::GameObject::create("Match");
        addStoredMatch(match);
        engine::GameObject& managed = engine::GameObject::create("OnlineManager");
        // Begins in the opposite state to the expected one: off for an online game, on for a local
        // one, so passing requires a real switch.
        managed.setActive(online == 0);
        engine::GameObject& o = engine::GameObject::create("Checker");
        // Inactive while it is put together, so OnlineManager is already set when activation lets
        // the component act.
        o.setActive(false);
        o.addComponent<CheckerManagerOnline>().OnlineManager = &managed;
        o.setActive(true);
        EXPECT_EQ(managed.activeSelf(), online == 1);
        EXPECT_TRUE(log.contains(std::string("Game is online : ") + (online ? "True" : "False")));
        match.setActive(false);  // the next round's match is the one found
    }
}

}  // namespace
