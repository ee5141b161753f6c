#include "online/SmartFoxManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "online/MoveMessage.h"
#include "online/OnlineController.h"
#include "rules/GameController.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "setup/LoadScene.h"

engine::Ref<SmartFoxManager> SmartFoxManager::_instance;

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
    _instance = &made;
    return made;
}

void SmartFoxManager::awake() {
    if (SmartFoxManager* other = alive(_instance); other && other != this) {
        gameObject().destroy();
        return;
    }
    engine::Log::warning("SmartFoxManager: connecting to the game server");
    gameObject().dontDestroyOnLoad();
    mySmartFox = std::make_unique<gameserver::Client>();
    // Its messages are handled in a frame: a loop at rest comes for them at once.
    mySmartFox->setIncomingNotifier([] { engine::Engine::requestFrame(); });
    registerHandlers();
    gameserver::ConfigData settings;
    settings.host = GameServerAddress::host();
    settings.port = GameServerAddress::port();
    settings.debug = DEBUG;
    settings.zone = ZONE;
    mySmartFox->connect(settings);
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
    handlers_.add(c.onUserVariablesUpdate().subscribe([this](const auto& e) { OnRecieveMove(e); }));
}

void SmartFoxManager::update() {
    // Kept messages first: they came before anything still queued.
    if (!early_.empty() && gameStarted()) {
        engine::Log::info("Playing " + std::to_string(early_.size()) +
                          " move(s) received before the game started");
        while (!early_.empty() && gameStarted()) {
            const MoveMessage m = early_.front();
            early_.pop_front();
            play(m);
        }
    }
    if (mySmartFox) mySmartFox->processEvents();
}

bool SmartFoxManager::gameStarted() const {
    return Board4::getInstance().currentPlayer != 0 &&
           scenes().findComponent<OnlineController>() != nullptr;
}

std::string SmartFoxManager::PlayerName() {
    if (_playerName.empty()) {
        engine::Random& random = engine::Random::global();
        const int a = random.rangeInclusive(0, 999);
        const int b = random.rangeInclusive(0, 999);
        _playerName = "Player_" + std::to_string(a) + "_" + std::to_string(b);
    }
    return _playerName;
}

void SmartFoxManager::login() {
    if (mySmartFox) mySmartFox->login(PlayerName());
}

void SmartFoxManager::OnConnection(const gameserver::ConnectionEvent& e) {
    if (e.success) _status_connected = true;
}

void SmartFoxManager::OnLogin(const gameserver::LoginEvent& e) {
    const std::string name = e.user ? e.user->name() : std::string();
    engine::Log::info("Hello " + name);
    loggedIn = true;
    _playerName = name;
    engine::Log::info(std::string("Logged in to ") + ZONE + " (preset rooms) as " + name);
    mySmartFox->joinRoom(DEFAULT_ROOM);
}

void SmartFoxManager::onJoinRoom(const gameserver::RoomJoinEvent&) {
    const auto joined = mySmartFox->joinedRooms();
    if (!joined.empty()) currentRoom = joined.front();
    // What the last room's opponent sent belongs to no game of this room.
    early_.clear();
}

void SmartFoxManager::onJoinError(const gameserver::RoomJoinErrorEvent&) {
    engine::Log::error("Error on joun room");
}

void SmartFoxManager::OnConnectionLost(const gameserver::ConnectionLostEvent& e) {
    engine::Log::error("Connection was lost; reason is: " + e.reason);
    _status_connected = false;
    if (e.reason == "idle") startTask(goHomeAndKill());
}

engine::Task SmartFoxManager::goHomeAndKill() {
    LoadScene::instance().callScene(LoadScene::SCENE_HOME);
    co_await engine::endOfFrame();
    gameObject().destroy();
}

void SmartFoxManager::SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow) {
    // Before the login the server would only answer with a warning.
    MoveMessages::send(smarFox(), MoveMessage{operation, fromCol, fromRow, toCol, toRow});
}

void SmartFoxManager::quitOnline() {
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("isOnline", 0);
    settings.save();
    if (Match* match = findMatch()) match->leaveOnline();
    if (!loggedIn || !mySmartFox) return;
    const auto joined = mySmartFox->joinedRooms();
    // Asking for the room one is in would only earn a refusal.
    if (!joined.empty() && joined.front()->name() == DEFAULT_ROOM) return;
    mySmartFox->joinRoom(DEFAULT_ROOM);
}

void SmartFoxManager::OnRecieveMove(const gameserver::UserVariablesUpdateEvent& e) {
    engine::Log::info("move recieved");
    if (!e.user || e.user == mySmartFox->mySelf()) return;
    if (!MoveMessages::fromGamePartner(*mySmartFox, e.user)) {
        engine::Log::warning("Move of " + e.user->name() +
                             " ignored: not the other player of this game room");
        return;
    }
    const std::optional<MoveMessage> m = MoveMessages::read(*e.user);
    if (!m) return;
    engine::Log::info("Move " + std::to_string(m->turn) + " " + MoveMessages::describe(*m));
    if (!early_.empty() || !gameStarted()) {
        if (early_.size() >= kMaxEarlyMoves) {
            engine::Log::warning("Move dropped: the game has not started");
            return;
        }
        early_.push_back(*m);
        return;
    }
    play(*m);
}

void SmartFoxManager::play(const MoveMessage& m) {
    MoveMessages::logTimingOf("played", m);
    Board4& board = Board4::getInstance();
    auto controller = [this]() -> GameController* {
        GameController* c = scenes().findComponent<GameController>();
        if (!c) engine::Log::info("No GameController in the scene: draw step skipped");
        return c;
    };
    auto endGame = [this, &board](int winner) {
        // Cleared even if a subscriber throws: a flag left set would silence
        // every later game over of this device.
        struct Replaying {
            bool& flag;
            explicit Replaying(bool& f) : flag(f) { flag = true; }
            ~Replaying() { flag = false; }
        } replaying(replayingGameOver_);
        board.endGame(winner);
    };
    switch (m.turn) {
        case CODE_MOVE:
            board.move(m.fromCol, m.fromRow, m.toCol, m.toRow);
            break;
        case CODE_SWITCH:
            board.switchPlayer();
            break;
        case CODE_CHOSE:
            board.chooseCapture(m.toCol, m.toRow);
            break;
        case CODE_PROPOSE_DRAW:
            if (GameController* c = controller()) c->proposeDraw();
            break;
        case CODE_ACCEPT_DRAW_WHITE:
            if (GameController* c = controller()) c->acceptDraw(Board::PAWN_IS_WHITE);
            break;
        case CODE_ACCEPT_DRAW_BLACK:
            if (GameController* c = controller()) c->acceptDraw(Board::PAWN_IS_BLACK);
            break;
        case CODE_REFUSE_DRAW_WHITE:
        case CODE_REFUSE_DRAW_BLACK:
            if (GameController* c = controller()) c->refuseDraw();
            break;
        case CODE_WIN_BLACK:
            endGame(Board::PAWN_IS_BLACK);
            break;
        case CODE_WIN_WHITE:
            endGame(Board::PAWN_IS_WHITE);
            break;
        case CODE_WIN_DRAW:
            endGame(Board::PAWN_IS_BOTH);
            break;
        default:
            engine::Log::error("Unknown move");
    }
}
