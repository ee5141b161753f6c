// The host-room lobby: launching its client, the connection and login, a
// host's room and its opponent, a client entering through a room button, the
// room buttons, chat both ways, this lobby's reading of the move codes and
// its give-up, and the failures of the connection and the login.
#include "OnlineFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/render/TextMarkup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "online/AddNewElement.h"
#include "online/ButtonClick.h"
#include "online/DrawManagerOnline.h"
#include "online/InitValue.h"
#include "online/LoginInterface.h"
#include "online/OnlineGameLink.h"
#include "online/OnlineUIManager.h"
#include "online/SmartFoxConnection.h"
#include "online/SmartFoxInterface.h"
#include "rules/match/Match.h"

namespace online_test {
namespace {

// Makes a new object on each call, so two calls with one name give two objects. The returned text
// belongs to that object and is good only as long as the object lives.
engine::Text& label(const std::string& name, engine::GameObject* parent = nullptr) {
    return engine::GameObject::create(name, parent).addComponent<engine::Text>();
}

// The online screens of a scene: its screen manager with the lobby layout,
// the place for the room buttons and the chat.
OnlineUIManager& onlineScreens(engine::GameObject* parent = nullptr) {
    // The chat input and the chat text hang from the UI object itself, while the list for the room
    // buttons sits inside the layout. Hiding the layout therefore hides the buttons but leaves the
    // chat usable, which the game scene relies on: it builds the same screens and never shows the
    // layout in these tests.
    engine::GameObject& ui = engine::GameObject::create("OnlineUI", parent);
    OnlineUIManager& m = ui.addComponent<OnlineUIManager>();
    engine::GameObject& layout = engine::GameObject::create("LobbyLayout", &ui);
    // Hidden from the start, so that a layout found active later was shown by the online code and
    // not by this setup.
    layout.setActive(false);
    m.lobbyLayout = &layout;
    m.roomsList = &engine::GameObject::create("RoomsList", &layout);
    engine::GameObject& input = engine::GameObject::create("ChatInput", &ui);
    m.chatInput = &input.addComponent<engine::InputField>();
    m.chatText = &label("ChatText", &ui);
    return m;
}

class HostRooms : public OnlineFixture {
protected:
    OnlineUIManager* ui = nullptr;
    std::vector<int> winners;
    // Declared after the vector its callback fills, so it is destroyed before that vector.
    engine::Subscription over;

    HostRooms() {
        settings().setString("MainPlayer", "Hoby");
        engine.scenes().registerScene("void", [](engine::SceneBuild& b) { b.create("VoidRoot"); });
        // The game scene of a host-room game: its match, the waiting dialog,
        // the black player's name, the online object and the chat.
        engine.scenes().registerScene("SIMPLEWOOD", [](engine::SceneBuild& b) {
            addStoredMatch(b.create("Match"));
            b.create("OnlineWaitingPlayerDialog");
            b.create("nameJ2").addComponent<engine::Text>().setText("Black");
            addOnlineGameComponents(b.create("Game"), nullptr);
            onlineScreens(&b.create("GameUI"));
        });
        over = board().onGameOver.subscribe([this](int w) { winners.push_back(w); });

        ui = &onlineScreens();
        ui->gameObject().addComponent<InitValue>();
        // The template of the host-room client, as the lobby scene holds it.
        engine::GameObject& model = engine::GameObject::create("RoomButtonModel");
        model.setActive(false);
        model.addComponent<engine::Button>();
        model.addComponent<ButtonClick>();
        label("Label", &model);
        engine::GameObject& online = engine::GameObject::create("OnlineTemplate");
        online.setActive(false);
        auto& lobby = online.addComponent<LoginInterface>();
        lobby.zoneName = kHostZone;
        online.addComponent<SmartFoxInterface>();
        auto& buttons =
            engine::GameObject::create("RoomButtons", &online).addComponent<AddNewElement>();
        buttons.elementButton = &model;
        buttons.onlineManager = &online;
        lobby.onlineManager2 = &online;
        ui->onlineManager = &online;
    }

    // LaunchOnline's copy of the template: the host-room client.
    LoginInterface& launch() {
        // LaunchOnline leaves the client it made, or the one it found, in ui->loginInterface.
        // Nothing is connected yet, so a test can still change the zone or attach labels to the
        // returned client.
        ui->LaunchOnline();
        return *ui->loginInterface->getComponent<LoginInterface>();
    }
    LoginInterface& inTheLobby() {
        LoginInterface& lobby = launch();
        lobby.initAndConnect();
        // The room name taking the value of the login name is the sign that login and lobby entry
        // are done. EXPECT is used because the ASSERT macros return without a value, which a
        // function returning a reference cannot do.
        EXPECT_TRUE(runUntil([&] { return lobby.roomName == lobby.playerName; }))
            << "not in " << LoginInterface::LOBBY_ROOM;
        return lobby;
    }
    gameserver::Client& clientOf(LoginInterface& lobby) { return *lobby.client(); }
    // Looks at the first joined room only, and tests for an empty list before calling front(),
    // since a client between two rooms may have none.
    bool inRoom(LoginInterface& lobby, const std::string& room) {
        auto joined = clientOf(lobby).joinedRooms();
        return !joined.empty() && joined.front()->name() == room;
    }
    void hears(LoginInterface& lobby, int n = 1) {
        // Counts from the moment of the call: with 5 moves already logged and n = 3 it waits for
        // 8. Call it straight after sending, with no frames in between, or a move that was logged
        // earlier is not counted and the wait runs out.
        const int before = logged("move recieved");
        EXPECT_TRUE(runUntil([&] { return logged("move recieved") >= before + n; }));
    }
    // Dereferences what it finds without a check, so the game scene must be loaded and must hold a
    // text of that name.
    engine::Text& inGame(const std::string& name) {
        return *engine.scenes().find(name, true)->getComponent<engine::Text>();
    }
    OnlineUIManager& gameScreens() {
        return *engine.scenes().find("GameUI")->getComponentInChildren<OnlineUIManager>();
    }
};

TEST_F(HostRooms, LaunchingCopiesTheClientUnderOneNameForLoginRoomAndWhite) {
    LoginInterface& lobby = launch();
    const std::string name = settings().getString("nameJWhite");
    // Only the beginning is compared, because the launch may add to the player's name. The exact
    // result is read back from the settings and has to match the client's own copy.
    EXPECT_TRUE(name.starts_with("Hoby")) << name;
    EXPECT_EQ(lobby.playerName, name);
    EXPECT_EQ(ui->loginInterface->name(), "OnlineManager2");
    // Reaches the button maker as the first child, which holds because the template has a single
    // child, RoomButtons.
    EXPECT_EQ(ui->loginInterface->children().front()->getComponent<AddNewElement>()->parentButton,
              ui->roomsList);
    EXPECT_TRUE(ui->onLineLaunched);
    EXPECT_EQ(settings().getInt("imclient"), 0) << "InitValue: host until a room button is used";

    // A second launch finds the client already there and makes no copy.
    ui->LaunchOnline();
    EXPECT_EQ(engine.scenes().findAll("OnlineManager2").size(), 1u);
    EXPECT_TRUE(log.contains("1 loginIntefaces found "));
}

TEST_F(HostRooms, AHostOpensItsRoomAndSeesItsOpponentArrive) {
    LoginInterface& host = inTheLobby();
    EXPECT_EQ(settings().getInt("isOnline"), 1);
    EXPECT_TRUE(ui->lobbyLayout->activeSelf());
    EXPECT_EQ(settings().getString("nameJWhite"), host.playerName);
    // Left from an earlier game: the opponent is not known yet.
    settings().setString("nameJBlack", "Noir");

    host.CreateRoomORJoinRoom();
    EXPECT_FALSE(host.imClient);
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("SIMPLEWOOD"); }));
    EXPECT_TRUE(inRoom(host, host.playerName)) << "the room bears the host's login name";
    EXPECT_EQ(board().nonHumanPlayer, 2) << "the host plays white";
    ASSERT_TRUE(engine.scenes().find("OnlineWaitingPlayerDialog"));

    // An opponent whose name reads like markup.
    Peer& opponent = addPeer("<b>Bo", kHostZone);
    peerJoins(opponent, host.playerName);
    ASSERT_TRUE(runUntil([&] { return !engine.scenes().find("OnlineWaitingPlayerDialog"); }));
    engine::Text& nameJ2 = inGame("nameJ2");
    EXPECT_EQ(nameJ2.text(), "<b>Bo");
    EXPECT_FALSE(nameJ2.richText()) << "a name is shown as typed";
    EXPECT_EQ(settings().getString("nameJBlack"), "<b>Bo");
    // The game's match knows its opponent too: the remote seat bears the name shown.
    const Match* match = findMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->seat(Board::PAWN_IS_BLACK).kind(), SeatKind::Remote);
    EXPECT_EQ(match->seat(Board::PAWN_IS_BLACK).name(), "<b>Bo");
    EXPECT_EQ(match->facts().blackName, "<b>Bo");
    EXPECT_EQ(match->seat(Board::PAWN_IS_WHITE).name(), host.playerName);

    // Two seconds later the label is set again, whatever happened to it.
    nameJ2.setText("Black");
    frames(60);
    EXPECT_EQ(nameJ2.text(), "Black");
    frames(70);
    EXPECT_EQ(nameJ2.text(), "<b>Bo");
}

TEST_F(HostRooms, AClientEntersAHostsRoomThroughItsButtonAndTheyChat) {
    Peer& host = addPeer("Hanta", kHostZone);
    host.client.createRoom({"Hanta", true, 2, 0});
    peerJoins(host, "Hanta");
    LoginInterface& lobby = inTheLobby();
    ASSERT_TRUE(runUntil([&] { return ui->roomsList->findChild("Hanta") != nullptr; }));
    engine::GameObject& button = *ui->roomsList->findChild("Hanta");
    EXPECT_EQ(button.getComponentInChildren<engine::Text>(true)->text(), "Hanta");
    EXPECT_EQ(ui->roomsList->findChild(LoginInterface::LOBBY_ROOM), nullptr);
    EXPECT_EQ(button.getComponent<ButtonClick>()->onlineManager, ui->loginInterface);

    button.getComponent<ButtonClick>()->click();
    EXPECT_EQ(settings().getInt("imclient"), 1);
    EXPECT_FALSE(ui->lobbyLayout->activeSelf());
    EXPECT_EQ(settings().getString("nameJWhite"), "Hanta");
    EXPECT_EQ(settings().getString("nameJBlack"), lobby.playerName);
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("SIMPLEWOOD"); }));
    EXPECT_TRUE(inRoom(lobby, "Hanta"));
    EXPECT_EQ(board().nonHumanPlayer, 1) << "the client plays black";

    // Chat: the input goes to the room and is emptied; both lines are kept,
    // the device's own under its name for itself in the language shown.
    struct Untranslated {
        ~Untranslated() { TextLocalization::Reset(); }
    } untranslated;
    TextLocalization::Init();
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    OnlineUIManager& screens = gameScreens();
    screens.chatInput->setText("salama <b>");
    screens.SendMessageChat();
    EXPECT_EQ(screens.chatInput->text(), "");
    ASSERT_TRUE(runUntil([&] { return !host.chat.empty(); }));
    EXPECT_EQ(host.chat[0].text, "salama <b>");
    EXPECT_EQ(host.chat[0].sender, lobby.playerName);
    host.client.sendPublicMessage("<color=#ff0000ff>hey");
    ASSERT_TRUE(runUntil([&] { return lobby.messageHistory.find("hey") != std::string::npos; }));
    EXPECT_EQ(lobby.messageHistory,
              "<color=#C47A2FFF> <b>Me:</b></color>\nsalama <lt>b>\n"
              "<color=#C47A2FFF> <b>Hanta:</b></color>\n"
              "<lt>color=#ff0000ff>hey\n");
    EXPECT_EQ(engine::stripMarkup(screens.chatText->text()),
              " Me:\nsalama <b>\n Hanta:\n<color=#ff0000ff>hey\n")
        << "the history shows every line as typed";
}

// A peer that does not announce the one table is an older host-room client:
// its 4 to 7 are a pause, its end and the two give-ups. What it sends before
// the game here has its first turn is kept and played in order then.
TEST_F(HostRooms, AnOlderHostRoomPeersCodesAreReadItsWay) {
    Peer& host = addPeer("Hanta", kHostZone);
    host.client.createRoom({"Hanta", true, 2, 0});
    peerJoins(host, "Hanta");
    LoginInterface& lobby = inTheLobby();
    lobby.ImClient();
    lobby.JoinRoom("Hanta");
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("SIMPLEWOOD"); }));

    host.send(0, 5, 2, 4, 2);
    host.send(2, 0, 0, 3, 2);
    host.send(1);
    hears(lobby, 3);
    EXPECT_EQ(board().getPawnAt(4, 2) & Board::MASK_PAWN, 0u) << "no first turn to play it on";
    board().switchPlayer(1);
    ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 2; }));
    EXPECT_TRUE(log.contains("Playing 3 move(s) received before the game started"));
    EXPECT_EQ(board().getPawnAt(4, 2) & Board::MASK_PAWN, Board::PAWN_IS_WHITE);
    EXPECT_EQ(board().getPawnAt(3, 2) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(board().currentPlayer, 2);

    const int unknown = logged("Unknown move");
    for (int code : {3, 8, 9, 10, 4, 5}) host.send(code);
    hears(lobby, 6);
    EXPECT_EQ(logged("Unknown move"), unknown + 4) << "3 and 8 to 10 mean nothing here";
    EXPECT_TRUE(winners.empty());
    host.send(6);
    hears(lobby);
    host.send(7);
    hears(lobby);
    EXPECT_EQ(winners, (std::vector<int>{1, 2})) << "6: the client gave up, 7: the host";

    // Logged out (its handler is on once the game room is entered): the
    // client ends online play and goes.
    const engine::Ref<LoginInterface> gone(&lobby);
    clientOf(lobby).logout();
    ASSERT_TRUE(runUntil([&] { return !gone; }));
    EXPECT_TRUE(log.contains("==== LOGGED OUT ===="));
    EXPECT_EQ(settings().getInt("isOnline"), 0);
}

// A message kept for the game is read as its sender spoke it: a host that
// reads the table gives up (8, black wins) and leaves before the game here
// has its first turn; with nobody left in the room to say which reading it
// was, 8 still means the give-up.
TEST_F(HostRooms, AKeptMessageIsReadInTheReadingOfItsSender) {
    Peer& host = addPeer("Hanta", kHostZone);
    host.client.setUserVariables({{gameserver::kMoveTableVariable, 1}});
    host.client.createRoom({"Hanta", true, 2, 0});
    peerJoins(host, "Hanta");
    LoginInterface& lobby = inTheLobby();
    lobby.ImClient();
    lobby.JoinRoom("Hanta");
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("SIMPLEWOOD"); }));
    host.send(code(MoveCode::BlackWins));
    hears(lobby);
    peerJoins(host, LoginInterface::LOBBY_ROOM);
    ASSERT_TRUE(runUntil([&] {
        const auto joined = clientOf(lobby).joinedRooms();
        return !joined.empty() && joined.front()->userList().size() == 1;
    }));
    const int unknown = logged("Unknown move");
    board().switchPlayer(1);
    ASSERT_TRUE(runUntil([&] { return !winners.empty(); }, 2s)) << "the give-up was lost";
    EXPECT_EQ(winners, std::vector<int>{Board::PAWN_IS_BLACK});
    EXPECT_EQ(logged("Unknown move"), unknown);
}

// A device that offers a draw pauses its game (time scale 0) and waits for
// the answer: its host-room connection still hears the peer.
TEST_F(HostRooms, APausedGameStillHearsItsHostRoomPeer) {
    settings().setString("miniName", "OLDPAPER");
    engine.scenes().registerScene("OLDPAPER", TestGameScene::build);
    Peer& host = addPeer("Hanta", kHostZone);
    host.client.setUserVariables({{gameserver::kMoveTableVariable, 1}});
    host.client.createRoom({"Hanta", true, 2, 0});
    peerJoins(host, "Hanta");
    LoginInterface& lobby = inTheLobby();
    lobby.ImClient();
    lobby.JoinRoom("Hanta");
    ASSERT_TRUE(runUntil(
        [&] { return engine.scenes().isLoaded("OLDPAPER") && board().currentPlayer != 0; }));
    GameController& controller = *engine.scenes().findComponent<GameController>();
    controller.proposeDraw();
    controller.acceptDraw(Board::PAWN_IS_BLACK);
    engine.time().setTimeScale(0.0);
    host.send(code(MoveCode::WhiteAcceptsDraw));
    EXPECT_TRUE(runUntil([&] { return !winners.empty(); })) << "the answer was not heard";
    engine.time().setTimeScale(1.0);
    EXPECT_EQ(winners, std::vector<int>{Board::PAWN_IS_BOTH});
}

// A host-room game on a scene with the game's online components: what the
// local side does travels on the host-room lobby's connection, what the peer
// plays is not sent back, and the codes are those the peer reads: the one
// table when it announces it, else the older host-room reading (no draw
// steps, a lost game told as a give-up).
class HostRoomGame : public HostRooms, public ::testing::WithParamInterface<bool> {};

TEST_P(HostRoomGame, IsRelayedOnTheConnectionTheLobbyMadeInThePeersReading) {
    const bool table = GetParam();
    settings().setString("miniName", "OLDPAPER");
    engine.scenes().registerScene("OLDPAPER", TestGameScene::build);
    Peer& host = addPeer("Hanta", kHostZone);
    if (table) host.client.setUserVariables({{gameserver::kMoveTableVariable, 1}});
    host.client.createRoom({"Hanta", true, 2, 0});
    peerJoins(host, "Hanta");
    LoginInterface& lobby = inTheLobby();
    lobby.ImClient();
    lobby.JoinRoom("Hanta");
    ASSERT_TRUE(runUntil(
        [&] { return engine.scenes().isLoaded("OLDPAPER") && board().currentPlayer != 0; }));
    EXPECT_EQ(OnlineGameLink::hostRoomGame(), &lobby);
    EXPECT_EQ(board().nonHumanPlayer, 1) << "the client plays black";
    auto codes = [&] {
        lobby.SendMoveEvent(kMarker, 0, 0, 0, 0);
        std::vector<int> since;
        EXPECT_TRUE(runUntil([&] {
            since.clear();
            for (std::size_t k = host.consumed; k < host.received.size(); ++k) {
                if (host.received[k].turn == kMarker) {
                    host.consumed = k + 1;
                    return true;
                }
                since.push_back(host.received[k].turn);
            }
            return false;
        }));
        return since;
    };
    EXPECT_TRUE(codes().empty()) << "the game start is nobody's step";

    // White's opening and its capture choice, played here and not sent back.
    host.send(0, 5, 2, 4, 2);
    host.send(2, 0, 0, 3, 2);
    host.send(1);
    ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 2; }));
    EXPECT_TRUE(codes().empty());
    // Black's step here goes out on this connection.
    const auto step = aLegalStep(board());
    ASSERT_TRUE(step);
    ASSERT_EQ(board().move((*step)[0], (*step)[1], (*step)[2], (*step)[3]), 0);
    EXPECT_EQ(codes(), std::vector<int>{code(MoveCode::Step)});
    EXPECT_EQ(SmartFoxManager::existing(), nullptr) << "the preset-room connection plays no part";

    DrawManagerOnline* draw = engine.scenes().findComponent<DrawManagerOnline>(true);
    ASSERT_NE(draw, nullptr);
    draw->AcceptDrawOnline(2);
    draw->RefuseDrawOnline(1);
    if (table)
        EXPECT_EQ(codes(), (std::vector<int>{code(MoveCode::BlackAcceptsDraw),
                                             code(MoveCode::WhiteRefusesDraw)}));
    else
        EXPECT_TRUE(codes().empty()) << "the older reading has no draw codes";

    // 7 is black's refused draw in the table, the host's give-up in the older
    // reading: the peer is heard in the reading it speaks.
    host.send(7);
    hears(lobby);
    if (table)
        EXPECT_TRUE(winners.empty());
    else
        EXPECT_EQ(winners, std::vector<int>{Board::PAWN_IS_BLACK});

    // Losing here: the older reading hears it as the client's give-up.
    board().endGame(Board::PAWN_IS_WHITE);
    EXPECT_EQ(codes(), std::vector<int>{table ? code(MoveCode::WhiteWins)
                                              : code(LegacyHostRoomCode::BlackGaveUp)});
}

INSTANTIATE_TEST_SUITE_P(Online, HostRoomGame, ::testing::Bool(), [](const auto& info) {
    return info.param ? "PeerReadsTheTable" : "OlderPeer";
});

TEST_F(HostRooms, OnlyRoomsWaitingForAPlayerAreListed) {
    Peer& hostA = addPeer("HostA", kHostZone);
    hostA.client.createRoom({"A", true, 2, 0});
    peerJoins(hostA, "A");
    Peer& guestA = addPeer("GuestA", kHostZone);
    peerJoins(guestA, "A");
    Peer& hostB = addPeer("HostB", kHostZone);
    hostB.client.createRoom({"B", true, 2, 0});
    peerJoins(hostB, "B");
    LoginInterface& lobby = launch();
    engine::Text& online = label("Online");
    engine::Text& waiting = label("Waiting");
    lobby.playerOnline = &online;
    lobby.playerWaiting = &waiting;
    lobby.initAndConnect();
    ASSERT_TRUE(runUntil([&] { return lobby.roomName == lobby.playerName; }));
    EXPECT_EQ(lobby.TakeRoomList(), (std::vector<std::string>{LoginInterface::LOBBY_ROOM, "B"}));
    ASSERT_TRUE(runUntil([&] { return ui->roomsList->findChild("B") != nullptr; }));
    EXPECT_EQ(ui->roomsList->children().size(), 1u);
    EXPECT_EQ(online.text(), "4") << "the users of the zone, in its lobby or not";
    EXPECT_EQ(waiting.text(), "2") << "the rooms but the lobby";

    // A room that opens later is counted as soon as it is listed.
    Peer& hostC = addPeer("HostC", kHostZone);
    hostC.client.createRoom({"C", true, 2, 0});
    peerJoins(hostC, "C");
    ASSERT_TRUE(runUntil([&] { return ui->roomsList->findChild("C") != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return online.text() == "5"; })) << online.text();
    EXPECT_EQ(waiting.text(), "3");
}

TEST_F(HostRooms, ALoginRefusedIsToldAndLeavesForTheEmptyScene) {
    LoginInterface& lobby = launch();
    // The server runs but has no such zone, so the connection succeeds and it is the login that
    // fails.
    lobby.zoneName = "Nowhere";
    const engine::Ref<OnlineUIManager> screens(ui);
    // Initialising and connecting are done separately here, because the client must exist before a
    // handler can be added to it, and the handler must be there before the login is answered.
    lobby.init();
    // Heard right after the lobby client's own handler, before the scene goes.
    bool launchedAtTheEnd = true;
    // The flag starts as true, so a handler that never runs makes the check fail. The reference is
    // tested first because the screens may already be gone.
    auto sub = clientOf(lobby).onLoginError().subscribe(
        [&](const auto&) { launchedAtTheEnd = screens && screens->onLineLaunched; });
    lobby.ConnectToServer();
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("void"); }));
    // The client outlives the lobby scene, so its message can still be read after the empty scene
    // has loaded.
    EXPECT_FALSE(lobby.loginErrorMessage.empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Login error: " + lobby.loginErrorMessage));
    EXPECT_FALSE(launchedAtTheEnd) << "the screens were told before they went";
    EXPECT_FALSE(screens) << "the lobby scene is gone";
}

TEST_F(HostRooms, AConnectionThatFailsIsToldToTheScreens) {
    LoginInterface& lobby = launch();
    server.stop();
    lobby.initAndConnect();
    // A failed connection is reported through the same message field as a refused login.
    ASSERT_TRUE(runUntil([&] { return !lobby.loginErrorMessage.empty(); }));
    EXPECT_FALSE(SmartFoxConnection::Instance().connectionSuccess());
    EXPECT_FALSE(ui->onLineLaunched);
    EXPECT_TRUE(log.contains("Cconnection failed"));
}

TEST_F(HostRooms, RoomButtonsAreMadeAndRemovedUnderTheirPlaceOnly) {
    LoginInterface& lobby = launch();
    // No server is involved from here on: the lists of names are handed straight to the button
    // maker of a client that was never connected.
    AddNewElement& buttons = *lobby.gameObject().children().front()->getComponent<AddNewElement>();
    engine::GameObject& bystander = engine::GameObject::create("Alpha");  // not a button
    // Three names give two buttons, as the lobby's own is skipped. The bystander shares the name
    // "Alpha", so a lookup across the whole scene would confuse it with the button.
    buttons.AddElement({LoginInterface::LOBBY_ROOM, "Alpha", "nameJ2"});
    const auto& made = ui->roomsList->children();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->name(), "Alpha");
    EXPECT_EQ(made[1]->getComponentInChildren<engine::Text>(true)->text(), "nameJ2");
    ASSERT_NE(made[0]->getComponent<ButtonClick>(), nullptr);
    EXPECT_EQ(made[0]->getComponent<ButtonClick>()->onlineManager, ui->loginInterface);

    // The argument is the list of rooms that remain, so the button missing from it, "Alpha", is
    // removed. The frame lets the removal take effect before the children are counted.
    buttons.RefreshList({"nameJ2"});
    frame();
    ASSERT_EQ(ui->roomsList->children().size(), 1u);
    EXPECT_EQ(ui->roomsList->children()[0]->name(), "nameJ2");
    EXPECT_FALSE(bystander.destroyRequested());

    // The only "Alpha" left is the bystander, so the removal must find nothing under the list and
    // say so.
    buttons.RemoveElement("Alpha");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Remove error : Alpha not found"));
    EXPECT_FALSE(bystander.destroyRequested()) << "an object outside the list keeps its life";
    buttons.clearElement();
    frame();
    EXPECT_TRUE(ui->roomsList->children().empty());
}

}  // namespace
}  // namespace online_test
