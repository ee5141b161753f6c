// Losing the game server and getting it back, against a real server: the
// waits between attempts, the lobby's link dialog while the connection is
// lost or refused, the login again once the server is back on its port,
// and a game whose server goes away.
#include <csignal>
#include <set>

#include "OnlineFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "online/LoginInterface.h"
#include "online/OnlineController.h"
#include "online/OnlineUIManager.h"
#include "online/Reconnection.h"
#include "online/RoomInfoDisplay.h"
#include "rules/record/GameRecorder.h"
#include "rules/record/GameStore.h"
#include "scenes/GameRecording.h"
#include "scenes/GameScene.h"
#include "scenes/OnlineLobby.h"

namespace online_test {
namespace {

// The scene selects a language: its texts, not the keys.
std::string text(const char* key) {
    const std::string t = TextLocalization::Get(key);
    EXPECT_NE(t, key) << "no text for " << key;
    return t;
}

void press(engine::Button* b) {
    ASSERT_NE(b, nullptr);
    engine::PointerEvent e;
    b->onPointerClick(e);
}

TEST(Backoff, WaitsStartNearHalfASecondDoubleUpToTenSecondsAndAreScattered) {
    std::set<long> firstWaits;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Backoff b(seed);
        double nominal = Backoff::kFirst;
        for (int i = 0; i < 12; ++i) {
            const double wait = b.next();
            EXPECT_GE(wait, nominal * (1 - Backoff::kJitter) - 1e-9) << "attempt " << i;
            EXPECT_LE(wait, std::min(Backoff::kMost, nominal * (1 + Backoff::kJitter)) + 1e-9)
                << "attempt " << i;
            if (i == 0) firstWaits.insert(static_cast<long>(wait * 1000));
            nominal = std::min(Backoff::kMost, nominal * 2);
        }
        b.reset();
        EXPECT_LE(b.next(), Backoff::kFirst * (1 + Backoff::kJitter)) << "a success starts over";
    }
    EXPECT_GT(firstWaits.size(), 10u) << "devices do not all come back in the same instant";
}

TEST(Reconnection, ALostConnectionComesBackByItselfAFailedFirstOneWaitsForRetry) {
    Reconnection r(7);
    r.attempt();
    r.failed("cannot connect: Connection refused", 0);
    EXPECT_EQ(r.state(), Reconnection::State::Failed);
    EXPECT_FALSE(r.due(1000)) << "a first failure waits for the player";
    r.retry(5);
    EXPECT_TRUE(r.due(5));
    r.attempt();
    EXPECT_FALSE(r.due(5)) << "one attempt at a time";
    r.connected();
    EXPECT_EQ(r.state(), Reconnection::State::Up);

    r.lost("unknown", 10);
    EXPECT_TRUE(r.showsLoss());
    const double first = r.nextAttemptAt() - 10;
    EXPECT_GT(first, 0.3);
    EXPECT_FALSE(r.due(10));
    EXPECT_TRUE(r.due(10 + first));
    r.attempt();
    r.failed("cannot connect: Connection refused", 20);
    EXPECT_TRUE(r.showsLoss()) << "still lost while the server is away";
    EXPECT_GT(r.nextAttemptAt() - 20, first) << "the next wait is longer";
    r.retry(21);
    EXPECT_TRUE(r.due(21)) << "Retry does not wait";

    r.lost("login timeout", 30, true);
    EXPECT_FALSE(r.showsLoss());
    EXPECT_TRUE(r.due(30)) << "a socket closed before the login is made again at once";
    r.stop();
    EXPECT_FALSE(r.due(1e9));
}

// A server that answers "full" (or speaks another version) will answer the
// same to every attempt: while lost, such a refusal stops the automatic
// attempts and waits for the player's Retry, with its reason shown; a server
// that is only away is still tried again by itself.
TEST(Reconnection, ARefusalWhileLostWaitsForThePlayer) {
    for (const std::string refusal : {"server full", "version"}) {
        Reconnection r(11);
        r.attempt();
        r.connected();
        r.lost("unknown", 0);
        ASSERT_TRUE(r.due(100));
        r.attempt();
        r.failed(refusal, 100);
        EXPECT_EQ(r.state(), Reconnection::State::Failed) << refusal;
        EXPECT_EQ(r.reason(), refusal);
        EXPECT_FALSE(r.due(1e9)) << refusal << ": tried again without the player";
        r.retry(200);
        EXPECT_TRUE(r.due(200)) << refusal;
    }
}

TEST(Reconnection, EachReasonHasItsText) {
    TextLocalization::Reset();  // whatever an earlier test of this program loaded
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"server full", "ONLINE_REASON_FULL"},
        {"cannot connect: Connection refused", "ONLINE_REASON_UNREACHABLE"},
        {"unknown", "ONLINE_REASON_UNREACHABLE"},
        {"connection timed out", "ONLINE_REASON_TIMEOUT"},
        {"cannot resolve the host: Host not found", "ONLINE_REASON_HOST"},
        {"shutdown", "ONLINE_REASON_SHUTDOWN"},
        {"version", "ONLINE_REASON_VERSION"},
    };
    for (const auto& [reason, key] : cases) EXPECT_EQ(connectionReasonText(reason), key) << reason;
    // No table loaded: the key shows, and the raw reason has no place in it.
    EXPECT_EQ(connectionReasonText("flood"), "ONLINE_REASON_OTHER");
}

class LinkLobby : public OnlineFixture {
protected:
    explicit LinkLobby(std::vector<std::string> serverArgs = {}, bool load = true)
        : OnlineFixture(serverArgs) {
        engine.scenes().registerScene("OnlineLobby", buildOnlineLobby);
        engine.scenes().registerScene("SIMPLEWOOD", TestGameScene::build);
        if (load) loadLobby();
    }
    void loadLobby() {
        engine.scenes().loadScene("OnlineLobby");
        frame();
        refs = engine.scenes().findComponent<OnlineLobbyRefs>();
    }
    bool dialogShown() const { return refs->linkDialog->activeSelf(); }
    std::string dialogTitle() const { return refs->linkTitle->text(); }

    OnlineLobbyRefs* refs = nullptr;
};

TEST_F(LinkLobby, TheLossShowsAtOnceAndTheLobbyLogsInAgainWhenTheServerIsBack) {
    ASSERT_NE(refs, nullptr);
    ASSERT_TRUE(runUntil([&] { return refs->connectButton->interactable; }));
    refs->nameField->setText("Tojo");
    press(refs->connectButton.get());
    SmartFoxManager& m = *SmartFoxManager::existing();
    ASSERT_TRUE(runUntil([&] { return m.currentRoom && m.currentRoom->name() == "Lobby"; }));
    EXPECT_FALSE(dialogShown());

    const int port = server.port();
    server.stop(SIGKILL);
    ASSERT_TRUE(runUntil([&] { return !m.Connected(); }));
    frame();  // the frame after the loss arrived
    EXPECT_TRUE(dialogShown()) << "the loss shows at once";
    EXPECT_EQ(dialogTitle(), text("ONLINE_LOST"));
    // The server stays away for a few attempts: still the loss, never a
    // result or an endless "connecting".
    ASSERT_TRUE(runUntil([&] { return logged("no connection: cannot connect") >= 2; }));
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), text("ONLINE_LOST"));
    EXPECT_EQ(refs->linkReason->text(), text("ONLINE_REASON_UNREACHABLE"));

    testing_support::ServerProcess again({"--port", std::to_string(port)});
    ASSERT_TRUE(again.running()) << again.output();
    ASSERT_EQ(again.port(), port);
    ASSERT_TRUE(runUntil([&] { return m.currentRoom && m.currentRoom->name() == "Lobby"; }, 30s))
        << "logged in again by itself";
    EXPECT_EQ(m.PlayerName(), "Tojo");
    EXPECT_EQ(SmartFoxManager::existing(), &m);
    frame();
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(refs->status->text(), text("ONLINE_LOGGED_IN"));
}

class FullServerLobby : public LinkLobby {
protected:
    FullServerLobby() : LinkLobby({"--max-connections", "1"}, false) {}
};

TEST_F(FullServerLobby, ARefusedConnectionSaysWhyAndRetryConnectsOnceThereIsRoom) {
    // Another device holds the server's one connection before the scene connects.
    peers.push_back(std::make_unique<Peer>());
    Peer& other = *peers.back();
    other.client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(runUntil([&] { return other.connectionAnswered; }));
    ASSERT_TRUE(other.connected);
    loadLobby();
    ASSERT_NE(refs, nullptr);
    ASSERT_TRUE(runUntil([&] { return dialogShown(); })) << "never an endless connecting";
    EXPECT_EQ(dialogTitle(), text("ONLINE_FAILED"));
    EXPECT_EQ(refs->status->text(), text("ONLINE_FAILED"));
    const std::string reason = SmartFoxManager::existing()->link().reason();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(refs->linkReason->text(), connectionReasonText(reason));
    EXPECT_TRUE(refs->retry->gameObject().activeInHierarchy());
    frames(120);
    EXPECT_TRUE(dialogShown()) << "a refusal is not retried behind the player's back";
    EXPECT_EQ(logged("SmartFoxManager: connecting again"), 0);

    // Once the other device has gone, Retry connects (pressed again, as a
    // player would, while the server has not yet seen that device go).
    other.client.disconnect();
    ASSERT_TRUE(runUntil([&] {
        const Reconnection& link = SmartFoxManager::existing()->link();
        if (link.state() == Reconnection::State::Failed && !link.attempting())
            press(refs->retry.get());
        return refs->connectButton->interactable;
    }));
    frame();
    EXPECT_FALSE(dialogShown());
}

TEST_F(LinkLobby, TheHostRoomPageShowsItsLossAndComesBackToItsLobby) {
    ASSERT_NE(refs, nullptr);
    refs->nameField->setText("Haja");
    press(refs->hostRoomsButton.get());
    OnlineUIManager* ui = refs->hostRooms.get();
    ASSERT_TRUE(runUntil([&] { return ui->lobbyLayout->activeSelf(); }));
    LoginInterface* lobby = engine.scenes().findComponent<LoginInterface>();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->playerName, "Haja") << "the typed name, not a made-up one";

    const int port = server.port();
    server.stop(SIGKILL);
    ASSERT_TRUE(runUntil([&] { return dialogShown(); }));
    EXPECT_EQ(dialogTitle(), text("ONLINE_LOST"));
    EXPECT_FALSE(ui->lobbyLayout->activeSelf()) << "no rooms of a connection that is gone";

    testing_support::ServerProcess again({"--port", std::to_string(port)});
    ASSERT_TRUE(again.running()) << again.output();
    ASSERT_TRUE(runUntil([&] { return ui->lobbyLayout->activeSelf(); }, 30s));
    ASSERT_TRUE(runUntil([&] {
        auto joined = lobby->client()->joinedRooms();
        return !joined.empty() && joined.front()->name() == "The Lobby";
    }));
    EXPECT_EQ(lobby->playerName, "Haja");
    frame();
    EXPECT_FALSE(dialogShown());
}

// A second visit to the host-room page in the same run: the holder's
// client is still connected, and the page still logs in.
TEST_F(LinkLobby, ASecondVisitToTheHostRoomPageLogsInOnTheConnectionItFinds) {
    ASSERT_NE(refs, nullptr);
    press(refs->hostRoomsButton.get());
    ASSERT_TRUE(runUntil([&] { return refs->hostRooms->lobbyLayout->activeSelf(); }));
    engine.scenes().loadScene("OnlineLobby");
    frame();
    refs = engine.scenes().findComponent<OnlineLobbyRefs>();
    ASSERT_NE(refs, nullptr);
    refs->nameField->setText("Vola");
    press(refs->hostRoomsButton.get());
    ASSERT_TRUE(runUntil([&] { return refs->hostRooms->lobbyLayout->activeSelf(); }))
        << "not stuck on connecting";
    LoginInterface* lobby = engine.scenes().findComponent<LoginInterface>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(runUntil([&] {
        auto joined = lobby->client()->joinedRooms();
        return !joined.empty() && joined.front()->name() == "The Lobby";
    }));
    EXPECT_EQ(lobby->client()->mySelf()->name(), "Vola");
    EXPECT_EQ(engine.scenes().findAll("OnlineManager2").size(), 1u)
        << "the first visit's client went with its scene";
}

class GameServerGone : public OnlineFixture {
protected:
    GameServerGone() { registerGameScenes(engine.scenes()); }
    GameSceneController& scene() { return *engine.scenes().findComponent<GameSceneController>(); }
};

TEST_F(GameServerGone, TheGameScreenSaysSoAtOnceAndTheDeviceDecidesNothing) {
    SmartFoxManager& dev = deviceInLobby("Dev");
    Peer& peer = addPeer("Peer");
    settings().setInt("isOnline", 1);
    peerJoins(peer, "Room 1");  // the peer plays white: this device waits for it
    deviceJoins(dev, "Room 1");
    ASSERT_TRUE(runUntil([&] { return dev.currentRoom->userList().size() == 2; }));
    RoomInfoDisplay::launchGame(*dev.currentRoom);
    ASSERT_TRUE(runUntil(
        [&] { return engine.scenes().isLoaded("SIMPLEWOOD") && board().currentPlayer != 0; }));
    std::vector<int> winners;
    const engine::Subscription over =
        board().onGameOver.subscribe([&](int w) { winners.push_back(w); });
    engine::GameObject* dialog = engine.scenes().find("OnlineConnectionLostDialog", true);
    ASSERT_NE(dialog, nullptr);
    frames(10);
    EXPECT_FALSE(dialog->activeSelf());

    server.stop(SIGKILL);
    ASSERT_TRUE(runUntil([&] { return !dev.Connected(); }));
    frame();
    EXPECT_TRUE(dialog->activeSelf()) << "the loss shows at once";
    // Longer than the remote player's time limit: this device's clock
    // decides nothing once it can no longer hear the other side.
    frames(60 * 100);
    EXPECT_TRUE(winners.empty());
    EXPECT_TRUE(scene().recorder->savedFile().empty());
    EXPECT_TRUE(GameStore(GameRecording::gamesFolder()).list().empty()) << "nothing recorded";

    engine::GameObject* menu = dialog->findChild("Window")->findChild("Menu");
    ASSERT_NE(menu, nullptr);
    engine.scenes().registerScene("Menu", [](engine::SceneBuild& b) { b.create("MenuRoot"); });
    press(menu->getComponent<engine::Button>());
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("Menu"); }));
    EXPECT_TRUE(GameStore(GameRecording::gamesFolder()).list().empty());
    EXPECT_EQ(settings().getInt("isOnline"), 0);
}

}  // namespace
}  // namespace online_test
