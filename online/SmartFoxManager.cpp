/*
 * Runs the connection from its first attempt to its end: awake() builds the client and the
 * session, and update() pumps the client's events, then starts a new attempt when link_ says one
 * is due. The handlers called from that pump keep the status flags, link_ and the session in step
 * with the server. login() records the wish in loginWanted_, so a connection that comes up later
 * logs in without the player, and each login asks for DEFAULT_ROOM.
 */
#include "online/SmartFoxManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "online/MoveMessage.h"
#include "rules/match/Match.h"

engine::Ref<SmartFoxManager> SmartFoxManager::_instance;
engine::OwnedEvent<SmartFoxManager> SmartFoxManager::idleLost;

namespace {
// A manager whose object is on its way out counts as gone: the next use makes
// a new one rather than one that is about to be freed.
SmartFoxManager* alive(const engine::Ref<SmartFoxManager>& ref) {
    SmartFoxManager* m = ref.get();
    if (!m || m->destroyRequested() || m->gameObject().destroyRequested()) return nullptr;
    return m;
}
}  // namespace

SmartFoxManager* SmartFoxManager::existing() {
    return alive(_instance);
}

SmartFoxManager& SmartFoxManager::getInstance() {
    if (SmartFoxManager* m = alive(_instance)) return *m;
    SmartFoxManager& made =
        engine::GameObject::create("SmartFoxManager").addComponent<SmartFoxManager>();
    // Assigned after addComponent(), so awake() has to accept both an empty _instance and one that
    // already names this manager.
    _instance = &made;
    return made;
}

void SmartFoxManager::awake() {
    // A duplicate leaves before it makes a client or a session, so both pointers stay null in it,
    // and update() and SendMoveEvent() have to test them.
    if (SmartFoxManager* other = alive(_instance); other && other != this) {
        gameObject().destroy();
        return;
    }
    engine::Log::warning("SmartFoxManager: connecting to the game server");
    gameObject().dontDestroyOnLoad();
    mySmartFox = std::make_unique<gameserver::Client>();
    session_ = &gameObject().addComponent<GameSession>();
    session_->bind([this] { return mySmartFox.get(); }, DEFAULT_ROOM, false);
    // Its messages are handled in a frame: a loop at rest comes for them at once.
    mySmartFox->setIncomingNotifier([] { engine::Engine::requestFrame(); });
    // Subscribed before connecting, so that no outcome of the first attempt can go unheard.
    registerHandlers();
    connectNow();
}

void SmartFoxManager::connectNow() {
    gameserver::ConfigData settings;
    settings.host = GameServerAddress::host();
    settings.port = GameServerAddress::port();
    settings.debug = DEBUG;
    settings.zone = ZONE;
    // Marked before connect(): were a failure reported during that call, marking afterwards would
    // leave the link attempting, and due() would answer no from then on.
    link_.attempt();
    mySmartFox->connect(settings);
}

void SmartFoxManager::retry() {
    // Only marks the link; the connecting itself is done by the next update() that finds it due.
    link_.retry(time().unscaledTime());
}

void SmartFoxManager::registerHandlers() {
    handlers_.clear();
    gameserver::Client& c = *mySmartFox;
    handlers_.add(c.onConnection().subscribe([this](const auto& e) { OnConnection(e); }));
    handlers_.add(c.onConnectionLost().subscribe([this](const auto& e) { OnConnectionLost(e); }));
    // The client's own log lines are not the game's business.
    for (auto level : {gameserver::ClientLogLevel::Info, gameserver::ClientLogLevel::Warning,
                       gameserver::ClientLogLevel::Error})
        handlers_.add(c.onLog(level).subscribe([](const std::string&) {}));
    handlers_.add(c.onLogin().subscribe([this](const auto& e) { OnLogin(e); }));
    // A refused login changes nothing: the player may press the button again.
    handlers_.add(c.onLoginError().subscribe([](const gameserver::LoginErrorEvent&) {}));
    handlers_.add(c.onRoomJoin().subscribe([this](const auto& e) { onJoinRoom(e); }));
    handlers_.add(c.onRoomJoinError().subscribe([this](const auto& e) { onJoinError(e); }));
    handlers_.add(
        c.onUserVariablesUpdate().subscribe([this](const auto& e) { session_->received(e); }));
}

void SmartFoxManager::update() {
    if (!mySmartFox) return;
    // Events come first, so a quiet loss handled here, whose wait is zero, is already due at the
    // test below and reconnects in the same update.
    mySmartFox->processEvents();
    if (link_.due(time().unscaledTime())) {
        engine::Log::info("SmartFoxManager: connecting again");
        connectNow();
    }
}

std::string SmartFoxManager::PlayerName() {
    if (_playerName.empty()) {
        engine::Random& random = engine::Random::global();
        const int a = random.rangeInclusive(0, 999);
        const int b = random.rangeInclusive(0, 999);
        // The numbers are not padded: 7 and 42 give "Player_7_42". The result is kept, so later
        // calls return the same name.
        _playerName = "Player_" + std::to_string(a) + "_" + std::to_string(b);
    }
    return _playerName;
}

void SmartFoxManager::login() {
    loginWanted_ = true;
    if (mySmartFox) mySmartFox->login(PlayerName());
}

void SmartFoxManager::OnConnection(const gameserver::ConnectionEvent& e) {
    if (!e.success) {
        engine::Log::warning("SmartFoxManager: no connection: " + e.error);
        link_.failed(e.error, time().unscaledTime());
        return;
    }
    _status_connected = true;
    link_.connected();
    if (loginWanted_) {
        engine::Log::info("SmartFoxManager: logging in again as " + PlayerName());
        mySmartFox->login(PlayerName());
    }
}

void SmartFoxManager::OnLogin(const gameserver::LoginEvent& e) {
    const std::string name = e.user ? e.user->name() : std::string();
    engine::Log::info("Hello " + name);
    loggedIn = true;
    // The name the server gave replaces the one asked for, so a login after a loss repeats it.
    // Without a user in the event it is empty, and the next PlayerName() makes one up.
    _playerName = name;
    engine::Log::info(std::string("Logged in to ") + ZONE + " (preset rooms) as " + name);
    session_->announce();
    mySmartFox->joinRoom(DEFAULT_ROOM);
}

void SmartFoxManager::onJoinRoom(const gameserver::RoomJoinEvent&) {
    const auto joined = mySmartFox->joinedRooms();
    // Takes the first room of the client's list, not the event's; with an empty list currentRoom
    // keeps its earlier value.
    if (!joined.empty()) currentRoom = joined.front();
    session_->enteredRoom();
}

void SmartFoxManager::onJoinError(const gameserver::RoomJoinErrorEvent&) {
    engine::Log::error("Error on joun room");
}

void SmartFoxManager::OnConnectionLost(const gameserver::ConnectionLostEvent& e) {
    engine::Log::error("Connection was lost; reason is: " + e.reason);
    _status_connected = false;
    loggedIn = false;
    currentRoom = nullptr;
    if (e.reason == "idle") {
        // Stopped at once, so that an update() running before the object goes does not connect
        // again.
        link_.stop();
        startTask(goHomeAndKill());
        return;
    }
    if (e.reason == "manual") {
        link_.stop();
        return;
    }
    // The server closes a socket that has not logged in within a few
    // seconds: a player still typing a name only needs a new one, at once.
    link_.lost(e.reason, time().unscaledTime(), !loginWanted_ && e.reason == "login timeout");
}

engine::Task SmartFoxManager::goHomeAndKill() {
    idleLost();
    // The loss is handled inside processEvents() of the client this object owns; waiting for the
    // end of the frame lets that call return before the object and its client go.
    co_await engine::endOfFrame();
    gameObject().destroy();
}

void SmartFoxManager::SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow) {
    // A second manager, destroyed in its awake, has no session.
    if (session_) session_->sendRaw(MoveMessage{operation, fromCol, fromRow, toCol, toRow});
}

void SmartFoxManager::quitOnline() {
    engine::Settings& settings = engine::Settings::instance();
    // Cleared and saved before the login is looked at, so the stored flag and the match leave
    // online play even without a connection.
    settings.setInt("isOnline", 0);
    settings.save();
    if (Match* match = findMatch()) match->leaveOnline();
    if (!loggedIn || !mySmartFox) return;
    const auto joined = mySmartFox->joinedRooms();
    // Asking for the room one is in would only earn a refusal.
    if (!joined.empty() && joined.front()->name() == DEFAULT_ROOM) return;
    mySmartFox->joinRoom(DEFAULT_ROOM);
}
