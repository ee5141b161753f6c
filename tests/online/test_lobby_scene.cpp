// The lobby scene "OnlineLobby" against a real server: the connect page, the
// preset rooms with their lines and the waiting dialog, the reconnection
// after the server's login time-out, and the host-room page with its chat.
#include "OnlineFixture.h"
#include "board_view/Playername.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "online/LoginInterface.h"
#include "online/OnlineUIManager.h"
#include "online/RoomInfoDisplay.h"
#include "rules/match/Match.h"
#include "rules/record/GameRecorder.h"
#include "scenes/GameScene.h"
#include "scenes/OnlineLobby.h"
#include "screens/UIScreenManager.h"

namespace online_test {
namespace {

// ASSERT_NE returns only from this helper: a null button records a fatal failure and skips the
// click, but the calling test runs on. The click goes straight to the button's handler, with no
// frame run in between, so callers wait for its effects with runUntil when these need the server.
void press(engine::Button* b) {
    ASSERT_NE(b, nullptr);
    engine::PointerEvent e;
    b->onPointerClick(e);
}

// The constructor loads the lobby and looks up its refs, so a test body starts on a scene that has
// already had one frame. From there the tests press the scene's own widgets and poll with
// runUntil, since the answers come from a real server over several frames.
class LobbyScene : public OnlineFixture {
protected:
    enum class Server { Answers, Frozen };
    explicit LobbyScene(std::vector<std::string> serverArgs = {}, Server first = Server::Answers)
        : OnlineFixture(serverArgs) {
        // On loopback the server's welcome can come within the scene's first
        // frame: only a frozen server keeps the connection from being up.
        if (first == Server::Frozen) server.freeze();
        // Both scenes are registered before the load: the lobby because it is loaded next, the
        // game scene because a room that fills up loads it by name.
        engine.scenes().registerScene("OnlineLobby", buildOnlineLobby);
        engine.scenes().registerScene("SIMPLEWOOD", TestGameScene::build);
        engine.scenes().loadScene("OnlineLobby");
        frame();
        refs = engine.scenes().findComponent<OnlineLobbyRefs>();
    }

    // Collects the lines afresh on each call, in the order of the list's children, so a test can
    // poll while the list fills. It is empty when the refs or the list are missing, and children
    // without a RoomInfoDisplay are skipped. Callers that index into the result first wait for all
    // 12 lines.
    std::vector<RoomInfoDisplay*> lines() const {
        std::vector<RoomInfoDisplay*> out;
        if (engine::GameObject* list = refs ? refs->roomList.get() : nullptr)
            for (engine::GameObject* child : list->children())
                if (auto* line = child->getComponent<RoomInfoDisplay>()) out.push_back(line);
        return out;
    }
    // The current page is the first active child under the screen manager; its object name is the
    // answer, or "" when no child is active. It needs refs to be set.
    std::string page() const {
        UIScreenManager* s = refs->screens.get();
        for (engine::GameObject* child : s->gameObject().children())
            if (child->activeSelf()) return child->name();
        return "";
    }
    // Types a name on the connect page and presses the connect button once
    // it is usable.
    void logIn(const std::string& name) {
        ASSERT_TRUE(runUntil([&] { return refs->connectButton->interactable; }));
        refs->nameField->setText(name);
        press(refs->connectButton.get());
        // The manager is fetched again at each poll, and a null one counts as not logged in yet.
        // Waiting for currentRoom as well lets callers read the room's name straight after logIn.
        ASSERT_TRUE(runUntil([] {
            SmartFoxManager* m = SmartFoxManager::existing();
            return m && m->LoginSuccess() && m->currentRoom;
        }));
    }

    // Points into the lobby scene and is set once, in the constructor. Tests that go on to a game
    // stop using it after the game scene has loaded and search the scenes instead.
    OnlineLobbyRefs* refs = nullptr;
};

class LobbySceneServerSlow : public LobbyScene {
protected:
    LobbySceneServerSlow() : LobbyScene({}, Server::Frozen) {}
    // Runs before the base fixture is torn down, so the server is running again by then even if a
    // failed assertion left the test before its own thaw.
    ~LobbySceneServerSlow() override { server.thaw(); }
};

TEST_F(LobbySceneServerSlow, TheConnectButtonIsUnusableUntilTheServerWelcomesTheConnection) {
    ASSERT_NE(refs, nullptr);
    // Thirty frames give the button time to become usable too early; checking after the first
    // frame alone would prove little.
    frames(30);
    EXPECT_EQ(page(), "Connect");
    SmartFoxManager* m = SmartFoxManager::existing();
    ASSERT_NE(m, nullptr) << "the scene connects at once";
    EXPECT_FALSE(m->Connected());
    EXPECT_FALSE(refs->connectButton->interactable) << "not usable before the connection is up";
    EXPECT_EQ(refs->status->text(), TextLocalization::Get("ONLINE_CONNECTING"));
    server.thaw();
    ASSERT_TRUE(runUntil([&] {
        return refs->connectButton->interactable &&
               refs->status->text() == TextLocalization::Get("ONLINE_READY");
    })) << refs->status->text();
    EXPECT_TRUE(m->Connected());
    logIn("Rado");
    EXPECT_EQ(SmartFoxManager::existing()->PlayerName(), "Rado");
}

TEST_F(LobbyScene, TheTypedNameLogsInAndTheRoomPageListsThePresetRooms) {
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(page(), "Connect");
    logIn("Rado");
    EXPECT_EQ(SmartFoxManager::existing()->PlayerName(), "Rado");
    ASSERT_TRUE(runUntil([&] { return page() == "Rooms" && lines().size() == 12; }))
        << "one line per preset room, \"Lobby\" left out; page " << page();
    Peer& peer = addPeer("Fara");
    peerJoins(peer, "Room 3");
    // Lines follow the room numbers, so index 2 is "Room 3". The device is still in "Lobby", so
    // "1/2" counts Fara alone. Once this line has changed, "0/2" on Room 1 shows that the count
    // went to the right line.
    ASSERT_TRUE(runUntil([&] { return lines()[2]->playerCount->text() == "1/2"; }));
    EXPECT_EQ(lines()[0]->roomName->text(), "Room 1");
    EXPECT_EQ(lines()[0]->playerCount->text(), "0/2");
    EXPECT_EQ(lines()[0]->buttonText->text(), TextLocalization::Get("join"));
}

TEST_F(LobbyScene, AJoinedRoomShowsTheWaitingDialogUntilItsCancelLeavesTheRoom) {
    logIn("Rado");
    ASSERT_TRUE(runUntil([&] { return lines().size() == 12; }));
    EXPECT_FALSE(refs->waitingDialog->activeSelf());
    press(lines()[0]->button.get());
    // The line refreshes its label at its next fixed step: wait for it too.
    ASSERT_TRUE(runUntil([&] {
        return refs->waitingDialog->activeSelf() &&
               lines()[0]->buttonText->text() == TextLocalization::Get("leave");
    })) << "alone in Room 1, the player waits: "
        << lines()[0]->buttonText->text();
    EXPECT_EQ(SmartFoxManager::existing()->currentRoom->name(), "Room 1");
    press(refs->cancelWaiting.get());
    // Cancelling puts the player back in "Lobby" rather than in no room, and the dialog closes
    // too; both must hold in the same poll.
    ASSERT_TRUE(runUntil([&] {
        return SmartFoxManager::existing()->currentRoom->name() == "Lobby" &&
               !refs->waitingDialog->activeSelf();
    }));
}

TEST_F(LobbyScene, ASecondPlayerEndsTheWaitAndBothGoToTheGame) {
    logIn("Rado");
    ASSERT_TRUE(runUntil([&] { return lines().size() == 12; }));
    press(lines()[0]->button.get());
    // Waiting for the dialog makes sure Rado is in the room before Fara joins. The order matters:
    // the first to enter plays white, which the stored names below rely on.
    ASSERT_TRUE(runUntil([&] { return refs->waitingDialog->activeSelf(); }));
    Peer& peer = addPeer("Fara");
    peerJoins(peer, "Room 1");
    ASSERT_TRUE(runUntil([&] { return engine.scenes().findComponent<GameController>(); }))
        << "the full room loads the game scene";
    EXPECT_EQ(settings().getString("nameJWhite"), "Rado");
    EXPECT_EQ(settings().getString("nameJBlack"), "Fara");
    EXPECT_EQ(settings().getInt("isOnline"), 1);
}

class LobbySceneLoginTimeout : public LobbyScene {
protected:
    LobbySceneLoginTimeout() : LobbyScene({"--login-timeout", "0.3"}) {}
};

TEST_F(LobbySceneLoginTimeout, AConnectionClosedBeforeTheLoginIsMadeAgain) {
    // The first connection must be up before the test waits for its loss; nobody logs in on it, so
    // the server's 0.3 s run out.
    ASSERT_TRUE(runUntil([&] { return refs->connectButton->interactable; }));
    SmartFoxManager* first = SmartFoxManager::existing();
    // The player is still typing when the server gives up on the socket.
    ASSERT_TRUE(runUntil([&] { return logged("connecting again") > 0; }))
        << "the server closes the socket after 0.3 s";
    EXPECT_EQ(SmartFoxManager::existing(), first) << "the same manager connects again";
    EXPECT_FALSE(refs->linkDialog->activeSelf()) << "nothing was lost for the player";
    // logIn waits for the button again, so the name goes out over the new connection and not the
    // closed one.
    logIn("Lanto");
    EXPECT_EQ(SmartFoxManager::existing()->PlayerName(), "Lanto");
}

TEST_F(LobbyScene, TheHostRoomPageConnectsItsOwnClientAndShowsTheChat) {
    press(refs->hostRoomsButton.get());
    OnlineUIManager* ui = refs->hostRooms.get();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(runUntil([&] { return ui->lobbyLayout->activeSelf(); }))
        << "the lobby layout shows once the host-room client is logged in";
    EXPECT_EQ(page(), "HostRooms");
    LoginInterface* lobby = engine.scenes().findComponent<LoginInterface>();
    ASSERT_NE(lobby, nullptr);
    // Being logged in and being in a room are separate steps, so the room gets its own wait. The
    // list is checked for empty before front() is read.
    ASSERT_TRUE(runUntil([&] {
        auto joined = lobby->client()->joinedRooms();
        return !joined.empty() && joined.front()->name() == "The Lobby";
    }));

    // The peer has to log in to the host-room zone: "The Lobby" is a room there, apart from the
    // preset rooms' "Lobby".
    Peer& peer = addPeer("Fara", kHostZone);
    peerJoins(peer, "The Lobby");
    peer.client.sendPublicMessage("Salama <b>ry</b> namana");
    ASSERT_TRUE(runUntil([&] {
        return refs->chatText->text().find("Salama") != std::string::npos;
    })) << "the history shows on the page's chat";
    EXPECT_NE(lobby->messageHistory.find("Fara"), std::string::npos);
    // This check for absence means something only because the wait above has seen "Salama" arrive;
    // on an empty chat it would pass for nothing. Anything put between the tag and "ry" is enough
    // to break up the searched text.
    EXPECT_EQ(refs->chatText->text().find("<b>ry"), std::string::npos)
        << "a sender's markup is shown as typed, not as markup: " << refs->chatText->text();

    refs->chatInput->setText("Manao ahoana");
    press(refs->sendChat.get());
    // No frame runs between the press and this check, so the field must be emptied by the click
    // itself, not when the server answers.
    EXPECT_EQ(refs->chatInput->text(), "");
    ASSERT_TRUE(runUntil([&] {
        for (const auto& line : peer.chat)
            if (line.text == "Manao ahoana") return true;
        return false;
    }));

    // The create button opens the player's room, and the peer sees it.
    press(refs->createRoom.get());
    // The new room carries the player's name, which is how the peer finds it.
    ASSERT_TRUE(runUntil([&] { return peer.client.getRoomByName(lobby->playerName) != nullptr; }));
}

// The host's game scene loads while the host waits alone in its room: once
// the opponent comes, the scene's black name and its record are the
// opponent's, not the stored name of some earlier game.
class LobbySceneWithGames : public LobbyScene {
protected:
    LobbySceneWithGames() {
        registerGameScenes(engine.scenes());
        // A leftover name that differs from the opponent's: if it were still shown or recorded
        // later, the checks for "Soa" would fail.
        settings().setString("nameJBlack", "Black");
    }
};

TEST_F(LobbySceneWithGames, TheHostSeesItsOpponentsNameOnScreenAndInItsRecord) {
    // The connect button is never pressed here. The typed name has to reach the host-room client
    // by itself, and it becomes the name of the room that the opponent joins below.
    refs->nameField->setText("Hery");
    press(refs->hostRoomsButton.get());
    ASSERT_TRUE(runUntil([&] { return refs->hostRooms->lobbyLayout->activeSelf(); }));
    press(refs->createRoom.get());
    // The recorder belongs to the game scene, so finding it shows that the scene loaded while the
    // host was still alone. Only then is the opponent added, which makes its name arrive in a
    // running scene.
    ASSERT_TRUE(runUntil([&] { return engine.scenes().findComponent<GameRecorder>() != nullptr; }));
    Peer& opponent = addPeer("Soa", kHostZone);
    peerJoins(opponent, "Hery");
    Playername* black = nullptr;
    // Colour 2 is black. The plate is looked up once and its label is then polled, so the same
    // object must change its text.
    for (Playername* p : engine.scenes().findComponents<Playername>(true))
        if (p->Color == 2) black = p;
    ASSERT_NE(black, nullptr);
    engine::Text& label = *black->gameObject().getComponent<engine::Text>();
    // Only the label is waited for. The record, the setting and the match are read right after it,
    // so they must have the new name no later than the screen does.
    ASSERT_TRUE(runUntil([&] { return label.text() == "Soa"; })) << label.text();
    EXPECT_EQ(engine.scenes().findComponent<GameRecorder>()->blackName, "Soa");
    EXPECT_EQ(engine.scenes().findComponent<GameRecorder>()->whiteName, "Hery");
    EXPECT_EQ(settings().getString("nameJBlack"), "Soa");
    // One way in: the match holds the name its plates and its record show.
    ASSERT_NE(findMatch(), nullptr);
    EXPECT_EQ(findMatch()->facts().blackName, "Soa");
}

}  // namespace
}  // namespace online_test
