/*
 * Runs one device's visit to the host-room lobby, from connecting and logging in through entering
 * the lobby to hosting or joining a two-user game room and loading its scene. Control is event
 * driven: a request such as connect, login or joinRoom returns at once, and the next step waits in
 * the handler of its answer, which runs when update() has the client process its events. The path
 * is init(), ConnectToServer(), OnConnection(), OnLogin(), then OnJoinRoom() twice, first for the
 * lobby and then for the game room. Names and the online flag are shared with the rest of the game
 * through the stored settings, and moves go through the GameSession on the same object.
 */
#include "online/LoginInterface.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/TextMarkup.h"
#include "engine/storage/Settings.h"
#include "localization/TextLocalization.h"
#include "online/GameSession.h"
#include "online/MoveMessage.h"
#include "online/SmartFoxConnection.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"

namespace {

// Used, and stored, when no "miniName" has been chosen by the time a game room is entered.
constexpr const char* kDefaultTheme = "SIMPLEWOOD";
constexpr double kOtherPlayerLabelDelay = 2.0;

}  // namespace

// The kept pointer is only compared, not followed, until the holder is known to be there and to
// own that same client. The result can therefore be null at any call, and each caller checks it
// before use.
gameserver::Client* LoginInterface::client() const {
    SmartFoxConnection* h = holder_.get();
    if (!h || h->smartFox.get() != mySmartFoxConnection) return nullptr;
    return mySmartFoxConnection;
}

// --- Connection ------------------------------------------------------------

GameSession& LoginInterface::session() {
    // The cached reference answers first, then a session already on the object, and only then is a
    // new one added. Binding happens only when the cache was empty, so ordinary calls cost one
    // lookup.
    if (GameSession* s = session_.get()) return *s;
    GameSession* s = gameObject().getComponent<GameSession>();
    if (!s) s = &gameObject().addComponent<GameSession>();
    const engine::Ref<LoginInterface> self(this);
    // The session keeps this function for later, so it captures a checked reference and not
    // `this`: once the component is gone the session sees no client.
    s->bind(
        [self]() -> gameserver::Client* {
            const LoginInterface* l = self.get();
            return l ? l->client() : nullptr;
        },
        LOBBY_ROOM, true);
    session_ = s;
    return *s;
}

void LoginInterface::onEnable() {
    engine::Log::info("LoginInterface enabled");
}

// Enabling the component again only logs. The handlers dropped here come back through init() or
// ReCallEvent().
void LoginInterface::onDisable() {
    RemoveAllEvent();
    engine::Log::info("LoginInterface disabled");
}

void LoginInterface::update() {
    gameserver::Client* c = client();
    if (!c) return;
    // The On... handlers below run inside this call, so state they change, such as the login or
    // the link, is already seen by the lines that follow.
    c->processEvents();
    // Rooms come and go and counts change with no event of their own here.
    if (c->isLoggedIn()) PlayerConnected();
    // The wait is measured in unscaled time, so it also runs out while the game is paused. The
    // attempt is recorded before connect() is called, and its outcome comes back through
    // OnConnection().
    if (link_.due(time().unscaledTime()) && !c->isConnected()) {
        engine::Log::info("LoginInterface: connecting again to " + adressIP + ":" +
                          std::to_string(port));
        link_.attempt();
        c->connect(adressIP, port);
    }
}

// Only link_ is told here; the connection itself is made by update() once link_ reports that it is
// due.
void LoginInterface::retry() {
    link_.retry(time().unscaledTime());
}

// init() sets `ready` as its last step, so a later call finds the handlers in place and only asks
// for the lobby again.
void LoginInterface::initAndConnect() {
    if (ready) {
        engine::Log::info("Already connectd joining the lobby");
        JoinRoom(LOBBY_ROOM);
        return;
    }
    init();
    ConnectToServer();
}

void LoginInterface::init() {
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("isOnline", 1);
    settings.save();
    SmartFoxConnection& holder = SmartFoxConnection::Instance();
    // Both the holder and its client pointer must be set before session() and subscribe():
    // client() compares the two and gives null until they agree.
    holder_ = &holder;
    mySmartFoxConnection = holder.smartFox.get();
    session();
    // No logout handler is asked for yet. ConnectToServer() may log out a client left logged in by
    // an earlier visit, and OnLogout() would answer that by disconnecting and destroying this
    // object.
    if (gameserver::Client* c = client()) subscribe(*c, false);
    configureRole();
    ready = true;
    // Keeping the game running in the background is the platform's default here.
}

void LoginInterface::ConnectToServer() {
    connecting();
    gameserver::Client* c = client();
    if (!c) return;
    if (c->isConnected()) {
        // The holder's client is still up from an earlier visit: no
        // connection event will come, so the login is asked here, under the
        // name wanted now.
        link_.connected();
        if (c->isLoggedIn()) c->logout();
        Login();
        return;
    }
    link_.attempt();
    c->connect(adressIP, port);
    engine::Log::info("connecting to " + adressIP + ":" + std::to_string(port));
}

// Answers first attempts and repeated ones alike. On success nothing is announced to the screens
// yet; `connected` waits for the login.
void LoginInterface::OnConnection(const gameserver::ConnectionEvent& e) {
    loginErrorMessage = "";
    SmartFoxConnection* holder = holder_.get();
    if (e.success) {
        link_.connected();
        if (holder) holder->setConnectionSuccess(true);
        engine::Log::info("connection successful");
        Login();
        return;
    }
    loginErrorMessage = e.error;
    if (holder) holder->setConnectionSuccess(false);
    // link_ must hear of the failure before its state is read. Lost means a connection that once
    // stood is still being remade, so `connectionFailed` stays silent; any other state is reported
    // as a failure.
    link_.failed(e.error, time().unscaledTime());
    // Still being made again: the screens show the loss.
    if (link_.state() == Reconnection::State::Lost) return;
    connectionFailed();
    engine::Log::info("Cconnection failed");
}

void LoginInterface::OnConnectionLost(const gameserver::ConnectionLostEvent& e) {
    engine::Log::warning("LoginInterface: connection lost (" + e.reason + ")");
    if (SmartFoxConnection* holder = holder_.get()) holder->setConnectionSuccess(false);
    // "manual" is the reason given when this device closed the connection itself. Stopping link_
    // keeps update() from connecting again.
    if (e.reason == "manual") {
        link_.stop();
        return;
    }
    link_.lost(e.reason, time().unscaledTime());
    connectionLost();
}

void LoginInterface::Login() {
    engine::Log::info("==== LOGIN WITH NAME : " + playerName + " ====");
    if (gameserver::Client* c = client()) c->login(playerName, "", zoneName);
}

void LoginInterface::OnLogin(const gameserver::LoginEvent& e) {
    loginErrorMessage = "";
    // The server may have changed the name (one already taken gets a
    // suffix): the host's room, its lookup and the white player's name all
    // use the name it settled on.
    if (e.user) playerName = e.user->name();
    engine::Settings& settings = engine::Settings::instance();
    settings.setString("nameJWhite", playerName);
    settings.save();
    engine::Log::info("LOGIN OK");
    // The announcement goes out after the login and before the first join, so it is already made
    // when a room is entered.
    session().announce();
    if (gameserver::Client* c = client()) c->joinRoom(LOBBY_ROOM);
    // Raised when the lobby has been asked for, not yet entered; the entry itself is handled in
    // OnJoinRoom().
    connected();
}

void LoginInterface::OnLoginError(const gameserver::LoginErrorEvent& e) {
    // Stored before `connectionFailed` fires, so that whoever listens can show the reason.
    loginErrorMessage = e.errorMessage;
    engine::Log::error("Login error: " + e.errorMessage);
    connectionFailed();
    scenes().loadScene("void", engine::LoadMode::Single);
}

// Reached only after ReCallEvent() has subscribed to logouts, which happens on entering the game
// room.
void LoginInterface::OnLogout(const gameserver::LogoutEvent&) {
    engine::Log::info("==== LOGGED OUT ====");
    Disconnect();
}

// Ends the whole online visit. The client is fetched once and used for both the disconnect and the
// final kill, the match is taken offline in between, and the handlers go before the object is
// destroyed.
void LoginInterface::Disconnect() {
    engine::Log::info("====== DISCONNECT LI ======");
    gameserver::Client* c = client();
    if (c) c->disconnect();
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("isOnline", 0);
    settings.save();
    if (Match* match = findMatch()) match->leaveOnline();
    if (c) c->killConnection();
    RemoveAllEvent();
    gameObject().destroy();
}

// The userEnter and publicMessage subscriptions are not dropped here; they last until subscribe()
// replaces them or the component goes.
void LoginInterface::RemoveAllEvent() {
    handlers_.connection.reset();
    handlers_.connectionLost.reset();
    handlers_.login.reset();
    handlers_.loginError.reset();
    handlers_.logout.reset();
    handlers_.roomAdded.reset();
    handlers_.roomJoin.reset();
    handlers_.userExit.reset();
    handlers_.variables.reset();
}

// Takes the holder and its client afresh before subscribing, so it also works after the holder's
// client has been replaced. Unlike init(), it asks for the logout handler.
void LoginInterface::ReCallEvent() {
    SmartFoxConnection& holder = SmartFoxConnection::Instance();
    holder_ = &holder;
    mySmartFoxConnection = holder.smartFox.get();
    gameserver::Client* c = client();
    if (!c) return;
    subscribe(*c, true);
}

void LoginInterface::subscribe(gameserver::Client& c, bool withLogout) {
    // Assigning drops the handler held before: each stays registered once.
    handlers_.connection = c.onConnection().subscribe([this](auto& e) { OnConnection(e); });
    handlers_.connectionLost =
        c.onConnectionLost().subscribe([this](auto& e) { OnConnectionLost(e); });
    handlers_.login = c.onLogin().subscribe([this](auto& e) { OnLogin(e); });
    handlers_.loginError = c.onLoginError().subscribe([this](auto& e) { OnLoginError(e); });
    // When `withLogout` is false, a logout handler already held is left as it is, not removed.
    if (withLogout) handlers_.logout = c.onLogout().subscribe([this](auto& e) { OnLogout(e); });
    handlers_.roomAdded = c.onRoomAdded().subscribe([this](auto& e) { OnRoomAdded(e); });
    handlers_.roomJoin = c.onRoomJoin().subscribe([this](auto& e) { OnJoinRoom(e); });
    handlers_.publicMessage =
        c.onPublicMessage().subscribe([this](auto& e) { OnPublicMessage(e); });
    handlers_.userEnter = c.onUserEnterRoom().subscribe([this](auto& e) { OnUserEnterRoom(e); });
    handlers_.userExit = c.onUserExitRoom().subscribe([this](auto& e) { OnUserExitRoom(e); });
    // Variable updates carry the partner's moves and go straight to the session. session() creates
    // it if needed, and the checked reference turns a late event into nothing once the session is
    // gone.
    GameSession& moves = session();
    handlers_.variables =
        c.onUserVariablesUpdate().subscribe([s = engine::Ref<GameSession>(&moves)](auto& e) {
            if (GameSession* g = s.get()) g->received(e);
        });
}

// --- Rooms -------------------------------------------------------------------

void LoginInterface::configureRole() {
    const engine::Settings& settings = engine::Settings::instance();
    // Without a stored role `imClient` keeps its value. A stored 1 makes this device the client,
    // and any other number, such as 0, makes it the host.
    if (settings.hasKey("imclient")) imClient = settings.getInt("imclient") == 1;
}

std::vector<std::string> LoginInterface::TakeRoomList() const {
    std::vector<std::string> names;
    gameserver::Client* c = client();
    if (!c) return names;
    for (const gameserver::RoomPtr& room : c->roomList()) {
        engine::Log::info("room : " + room->name() +
                          " - players : " + std::to_string(room->userCount()));
        // A host waiting alone counts 1 and is listed; once an opponent has joined the count is 2
        // and the room drops out.
        if (room->userCount() <= 1) names.push_back(room->name());
    }
    return names;
}

void LoginInterface::refreshButtons() {
    roomsChanged();
}

void LoginInterface::JoinRoom(const std::string& roomN) {
    if (gameserver::Client* c = client()) c->joinRoom(roomN);
    // Kept so that OnJoinRoom() can recognise the room when the answer comes; for a client this is
    // the name it compares with.
    roomJoined = roomN;
    engine::Settings& settings = engine::Settings::instance();
    // A host's room bears the host's login name.
    settings.setString("nameJWhite", roomN);
    settings.setString("nameJBlack", playerName);
    settings.save();
}

void LoginInterface::chooseHostRoom(const std::string& roomN) {
    // The role must be set before the join is asked for, because OnJoinRoom() chooses the expected
    // room name and the colour from it.
    ImClient();
    JoinRoom(roomN);
    hostRoomChosen(roomN);
}

// Only asks for the room; OnRoomAdded() enters it when it appears. That match needs `roomName` to
// equal `playerName`, which OnJoinRoom() arranges on entering the lobby, so the lobby must come
// first.
void LoginInterface::CreateRoomORJoinRoom() {
    imClient = false;
    gameserver::RoomSettings room;
    room.name = playerName;
    room.isGame = true;
    room.maxUsers = 2;
    room.maxSpectators = 0;
    if (gameserver::Client* c = client()) c->createRoom(room);
    engine::Log::info("CreateRooom for " + engine::Settings::instance().getString("nameJWhite"));
    roomsDropped();
}

void LoginInterface::OnRoomAdded(const gameserver::RoomAddedEvent& e) {
    refreshButtons();
    // Only the host's own room is its business: asking to join it again on
    // any other room's arrival would earn a refusal each time.
    if (imClient || !e.room || e.room->name() != roomName) return;
    engine::Log::info("Join Room>>" + roomName);
    if (gameserver::Client* c = client()) c->joinRoom(roomName);
}

void LoginInterface::OnJoinRoom(const gameserver::RoomJoinEvent& e) {
    // Comes before anything else, so that messages kept from the room just left cannot reach the
    // new game.
    session().enteredRoom();
    refreshButtons();
    PlayerConnected();
    if (!e.room) return;
    const std::string name = e.room->name();
    if (name == LOBBY_ROOM) {
        roomName = playerName;
        engine::Log::info("My Room Name is  " + roomName);
        refreshButtons();
        return;
    }
    // A client expects the room it last asked for, a host the room bearing its own name. Any other
    // room loads no scene.
    if (name == (imClient ? roomJoined : roomName)) {
        engine::Settings& settings = engine::Settings::instance();
        if (settings.getString("miniName").empty()) {
            settings.setString("miniName", kDefaultTheme);
            settings.save();
        }
        startTask(LoadLevelSimple(settings.getString("miniName")));
        // Subscribes again, this time with the logout handler: from here on a logout ends the
        // visit through Disconnect().
        ReCallEvent();
        // The game scene is still loading, its match not made: the colour
        // goes on the game's board, which the match takes as it is made.
        Board4::getInstance().nonHumanPlayer =
            imClient ? Board::PAWN_IS_WHITE : Board::PAWN_IS_BLACK;
    }
    // The lobby has returned above, so two users here mean a full game room, which is what a
    // client sees on joining a waiting host.
    if (e.room->userCount() == 2) {
        engine::Log::info("now " + std::to_string(e.room->userCount()) + "players in room");
        roomFilled(name);
    }
}

void LoginInterface::OnUserEnterRoom(const gameserver::UserEnterRoomEvent& e) {
    refreshButtons();
    PlayerConnected();
    // Goes on only for the host, in its own room, with at most two users present; a client or an
    // arrival in another room just refreshes the lists and counts.
    if (!e.room || e.room->name() != playerName || imClient || e.room->userCount() > 2) return;
    engine::GameObject* waiting = scenes().find("OnlineWaitingPlayerDialog");
    if (!waiting) return;
    waiting->setActive(false);
    SetOtherPlayerLabel();
    // The first call skips whatever the scene does not have yet, such as the label or the match,
    // and the later one fills it in.
    if (scenes().find("OnlineManager2")) startTask(otherPlayerLabelLater());
}

engine::Task LoginInterface::otherPlayerLabelLater() {
    co_await engine::seconds(kOtherPlayerLabelDelay);
    SetOtherPlayerLabel();
}

void LoginInterface::SetOtherPlayerLabel() {
    gameserver::Client* c = client();
    if (!c) return;
    engine::Settings& settings = engine::Settings::instance();
    // For a host "nameJWhite" is its settled login name, which is also its room's name, so the
    // stored name finds the room.
    const gameserver::RoomPtr room = c->getRoomByName(settings.getString("nameJWhite"));
    if (!room || room->userList().size() < 2) return;
    // The size check above makes index 1 valid. Taking it as the opponent relies on the list
    // holding the host first.
    const std::string opponent = room->userList()[1]->name();
    if (settings.getString("nameJBlack") != opponent) {
        settings.setString("nameJBlack", opponent);
        settings.save();
    }
    // The game scene is up, its match made with the name stored before: its
    // name plates and its record follow the match's name.
    if (Match* match = findMatch()) match->setName(Board::PAWN_IS_BLACK, opponent);
    engine::GameObject* label = scenes().find("nameJ2");
    engine::Text* text = label ? label->getComponent<engine::Text>() : nullptr;
    if (text) text->setText(opponent);
}

void LoginInterface::OnUserExitRoom(const gameserver::UserExitRoomEvent&) {
    engine::Log::info("OnUserExitRoom ");
    refreshButtons();
    PlayerConnected();
}

// Moves the player to the room "Rest" and sends no logout; Disconnect() is what ends the
// connection.
void LoginInterface::logOut() {
    if (gameserver::Client* c = client()) c->joinRoom("Rest");
}

void LoginInterface::PlayerConnected() {
    engine::Text* online = playerOnline.get();
    gameserver::Client* c = client();
    if (!online || !c) return;
    // The zone's players are those of its lobby and of every room, all of
    // whose counts the lobby hears; the rooms are the hosts' (not the lobby).
    long players = 0, rooms = 0;
    // With 3 users in the lobby and two host rooms holding 2 and 1, the labels show 6 players and
    // 2 rooms.
    for (const gameserver::RoomPtr& room : c->roomList()) {
        players += room->userCount();
        if (room->name() != LOBBY_ROOM) ++rooms;
    }
    const std::string playersText = std::to_string(players);
    // update() comes here every frame while logged in, so a label is written only when its text
    // changes.
    if (online->text() != playersText) online->setText(playersText);
    if (engine::Text* waiting = playerWaiting.get()) {
        const std::string roomsText = std::to_string(rooms);
        if (waiting->text() != roomsText) waiting->setText(roomsText);
    }
}

// --- Moves and chat ------------------------------------------------------------

void LoginInterface::SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow) {
    session().sendRaw(MoveMessage{operation, fromCol, fromRow, toCol, toRow});
}

void LoginInterface::sendMessage(const std::string& message) {
    // Nothing is added to the history here; a message of this device is shown when its own event
    // arrives in OnPublicMessage().
    if (gameserver::Client* c = client()) c->sendPublicMessage(message);
}

void LoginInterface::OnPublicMessage(const gameserver::PublicMessageEvent& e) {
    gameserver::Client* c = client();
    // The user objects are compared, not the names. An event without a sender is never counted as
    // this device's and shows "?".
    const bool mine = e.sender && c && e.sender == c->mySelf();
    const std::string sender =
        mine ? TextLocalization::Get("CHAT_ME") : (e.sender ? e.sender->name() : "?");
    // Names and texts come from other people: escaped, they read back as
    // typed and cannot open a tag of their own.
    messageHistory += "<color=#C47A2FFF> <b>" + engine::escapeMarkup(sender) + ":</b></color>\n" +
                      engine::escapeMarkup(e.message) + "\n";
    // Listeners get the whole history, not just the new line, so they can replace their text with
    // it.
    chatChanged(messageHistory);
}
