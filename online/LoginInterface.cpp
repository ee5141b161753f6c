#include "online/LoginInterface.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/TextMarkup.h"
#include "engine/storage/Settings.h"
#include "online/AddNewElement.h"
#include "online/MoveMessage.h"
#include "online/OnlineUIManager.h"
#include "online/SmartFoxConnection.h"
#include "online/SmartFoxManager.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"

namespace {

constexpr const char* kDefaultTheme = "SIMPLEWOOD";
constexpr double kOtherPlayerLabelDelay = 2.0;

AddNewElement* roomButtons(const engine::Ref<engine::GameObject>& onlineManager2) {
    engine::GameObject* o = onlineManager2.get();
    if (!o || o->children().empty()) return nullptr;
    return o->children().front()->getComponent<AddNewElement>();
}

}  // namespace

void LoginInterface::onCloned(const engine::CloneMap& map) {
    roomMgr = map.remap(roomMgr);
    onlineManager2 = map.remap(onlineManager2);
    onlineCache = map.remap(onlineCache);
    playerOnline = map.remap(playerOnline);
    playerWaiting = map.remap(playerWaiting);
    onlineScreenManager = map.remap(onlineScreenManager);
}

gameserver::Client* LoginInterface::client() const {
    SmartFoxConnection* h = holder_.get();
    if (!h || h->smartFox.get() != mySmartFoxConnection) return nullptr;
    return mySmartFoxConnection;
}

// --- Connection ------------------------------------------------------------

void LoginInterface::onEnable() {
    onlineScreenManager = scenes().findComponent<OnlineUIManager>();
    engine::Log::info("LoginInterface enabled");
}

void LoginInterface::onDisable() {
    RemoveAllEvent();
    engine::Log::info("LoginInterface disabled");
}

void LoginInterface::fixedUpdate() {
    // Kept messages first: they came before anything still queued.
    while (!early_.empty() && gameStarted()) {
        const MoveMessage m = early_.front();
        early_.pop_front();
        playMove(m);
    }
    if (gameserver::Client* c = client()) c->processEvents();
}

bool LoginInterface::gameStarted() const {
    // The game scene's online object ("OnlineManager", as GivingUp looks
    // for it) is there and the first turn has begun.
    return Board4::getInstance().currentPlayer != 0 &&
           scenes().find("OnlineManager", true) != nullptr;
}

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
    holder_ = &holder;
    mySmartFoxConnection = holder.smartFox.get();
    if (gameserver::Client* c = client()) {
        handlers_.connection = c->onConnection().subscribe([this](auto& e) { OnConnection(e); });
        handlers_.login = c->onLogin().subscribe([this](auto& e) { OnLogin(e); });
        handlers_.loginError = c->onLoginError().subscribe([this](auto& e) { OnLoginError(e); });
        handlers_.roomAdded = c->onRoomAdded().subscribe([this](auto& e) { OnRoomAdded(e); });
        handlers_.roomJoin = c->onRoomJoin().subscribe([this](auto& e) { OnJoinRoom(e); });
        handlers_.userEnter =
            c->onUserEnterRoom().subscribe([this](auto& e) { OnUserEnterRoom(e); });
        handlers_.publicMessage =
            c->onPublicMessage().subscribe([this](auto& e) { OnPublicMessage(e); });
        handlers_.userExit = c->onUserExitRoom().subscribe([this](auto& e) { OnUserExitRoom(e); });
        handlers_.variables =
            c->onUserVariablesUpdate().subscribe([this](auto& e) { OnUserVariableUpdateMove(e); });
    }
    configureRole();
    ready = true;
    // Keeping the game running in the background is the platform's default here.
}

void LoginInterface::ConnectToServer() {
    if (OnlineUIManager* ui = onlineScreenManager.get()) ui->beginConnection();
    gameserver::Client* c = client();
    if (!c || c->isConnected()) return;
    c->connect(adressIP, port);
    engine::Log::info("connecting to " + adressIP + ":" + std::to_string(port));
}

void LoginInterface::OnConnection(const gameserver::ConnectionEvent& e) {
    loginErrorMessage = "";
    SmartFoxConnection* holder = holder_.get();
    if (e.success) {
        if (holder) holder->setConnectionSuccess(true);
        engine::Log::info("connection successful");
        Login();
        return;
    }
    loginErrorMessage = e.error;
    if (holder) holder->setConnectionSuccess(false);
    if (OnlineUIManager* ui = onlineScreenManager.get()) ui->failConnection();
    engine::Log::info("Cconnection failed");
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
    if (gameserver::Client* c = client()) c->joinRoom(LOBBY_ROOM);
    if (OnlineUIManager* ui = onlineScreenManager.get()) ui->succeedConnection();
}

void LoginInterface::OnLoginError(const gameserver::LoginErrorEvent& e) {
    loginErrorMessage = e.errorMessage;
    engine::Log::error("Login error: " + e.errorMessage);
    if (OnlineUIManager* ui = onlineScreenManager.get()) ui->failConnection();
    scenes().loadScene("void", engine::LoadMode::Single);
}

void LoginInterface::OnLogout(const gameserver::LogoutEvent&) {
    engine::Log::info("==== LOGGED OUT ====");
    Disconnect();
}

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

void LoginInterface::RemoveAllEvent() {
    handlers_.connection.reset();
    handlers_.login.reset();
    handlers_.loginError.reset();
    handlers_.logout.reset();
    handlers_.roomAdded.reset();
    handlers_.roomJoin.reset();
    handlers_.userExit.reset();
    handlers_.variables.reset();
}

void LoginInterface::ReCallEvent() {
    SmartFoxConnection& holder = SmartFoxConnection::Instance();
    holder_ = &holder;
    mySmartFoxConnection = holder.smartFox.get();
    gameserver::Client* c = client();
    if (!c) return;
    // Assigning drops the handler held before: each stays registered once.
    handlers_.connection = c->onConnection().subscribe([this](auto& e) { OnConnection(e); });
    handlers_.login = c->onLogin().subscribe([this](auto& e) { OnLogin(e); });
    handlers_.loginError = c->onLoginError().subscribe([this](auto& e) { OnLoginError(e); });
    handlers_.logout = c->onLogout().subscribe([this](auto& e) { OnLogout(e); });
    handlers_.roomAdded = c->onRoomAdded().subscribe([this](auto& e) { OnRoomAdded(e); });
    handlers_.roomJoin = c->onRoomJoin().subscribe([this](auto& e) { OnJoinRoom(e); });
    handlers_.publicMessage =
        c->onPublicMessage().subscribe([this](auto& e) { OnPublicMessage(e); });
    handlers_.userEnter = c->onUserEnterRoom().subscribe([this](auto& e) { OnUserEnterRoom(e); });
    handlers_.userExit = c->onUserExitRoom().subscribe([this](auto& e) { OnUserExitRoom(e); });
    handlers_.variables =
        c->onUserVariablesUpdate().subscribe([this](auto& e) { OnUserVariableUpdateMove(e); });
}

// --- Rooms -------------------------------------------------------------------

void LoginInterface::configureRole() {
    const engine::Settings& settings = engine::Settings::instance();
    if (settings.hasKey("imclient")) imClient = settings.getInt("imclient") == 1;
}

std::vector<std::string> LoginInterface::TakeRoomList() const {
    std::vector<std::string> names;
    gameserver::Client* c = client();
    if (!c) return names;
    for (const gameserver::RoomPtr& room : c->roomList()) {
        engine::Log::info("room : " + room->name() +
                          " - players : " + std::to_string(room->userCount()));
        if (room->userCount() <= 1) names.push_back(room->name());
    }
    return names;
}

void LoginInterface::refreshButtons() {
    if (AddNewElement* list = roomButtons(onlineManager2)) {
        list->clearElement();
        list->AddElement(TakeRoomList());
    }
}

void LoginInterface::JoinRoom(const std::string& roomN) {
    if (gameserver::Client* c = client()) c->joinRoom(roomN);
    roomJoined = roomN;
    engine::Settings& settings = engine::Settings::instance();
    // A host's room bears the host's login name.
    settings.setString("nameJWhite", roomN);
    settings.setString("nameJBlack", playerName);
    settings.save();
}

void LoginInterface::CreateRoomORJoinRoom() {
    imClient = false;
    gameserver::RoomSettings room;
    room.name = playerName;
    room.isGame = true;
    room.maxUsers = 2;
    room.maxSpectators = 0;
    if (gameserver::Client* c = client()) c->createRoom(room);
    engine::Log::info("CreateRooom for " + engine::Settings::instance().getString("nameJWhite"));
    if (AddNewElement* list = roomButtons(onlineManager2)) list->RefreshList(TakeRoomList());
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
    // What the last room's opponent sent belongs to no game of this room.
    early_.clear();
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
    if (name == (imClient ? roomJoined : roomName)) {
        engine::Settings& settings = engine::Settings::instance();
        if (settings.getString("miniName").empty()) {
            settings.setString("miniName", kDefaultTheme);
            settings.save();
        }
        startTask(LoadLevelSimple(settings.getString("miniName")));
        ReCallEvent();
        Board4::getInstance().nonHumanPlayer =
            imClient ? Board::PAWN_IS_WHITE : Board::PAWN_IS_BLACK;
    }
    if (e.room->userCount() == 2) {
        engine::Log::info("now " + std::to_string(e.room->userCount()) + "players in room");
        if (AddNewElement* list = roomButtons(onlineManager2)) list->RemoveElement(name);
    }
}

void LoginInterface::OnUserEnterRoom(const gameserver::UserEnterRoomEvent& e) {
    refreshButtons();
    PlayerConnected();
    if (!e.room || e.room->name() != playerName || imClient || e.room->userCount() > 2) return;
    engine::GameObject* waiting = scenes().find("OnlineWaitingPlayerDialog");
    if (!waiting) return;
    waiting->setActive(false);
    SetOtherPlayerLabel();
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
    const gameserver::RoomPtr room = c->getRoomByName(settings.getString("nameJWhite"));
    if (!room || room->userList().size() < 2) return;
    const std::string opponent = room->userList()[1]->name();
    if (settings.getString("nameJBlack") != opponent) {
        settings.setString("nameJBlack", opponent);
        settings.save();
    }
    engine::GameObject* label = scenes().find("nameJ2");
    engine::Text* text = label ? label->getComponent<engine::Text>() : nullptr;
    if (text) text->setText(opponent);
}

void LoginInterface::OnUserExitRoom(const gameserver::UserExitRoomEvent&) {
    engine::Log::info("OnUserExitRoom ");
    refreshButtons();
    PlayerConnected();
}

void LoginInterface::logOut() {
    if (gameserver::Client* c = client()) c->joinRoom("Rest");
}

void LoginInterface::PlayerConnected() {
    engine::Text* online = playerOnline.get();
    gameserver::Client* c = client();
    if (!online || !c) return;
    const gameserver::RoomPtr lobby = c->getRoomByName(LOBBY_ROOM);
    online->setText(std::to_string(lobby ? lobby->userCount() : 0));
    if (engine::Text* waiting = playerWaiting.get())
        waiting->setText(std::to_string(static_cast<long>(c->roomList().size()) - 1));
}

// --- Moves and chat ------------------------------------------------------------

void LoginInterface::SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow) {
    gameserver::Client* c = client();
    MoveMessages::send(c && c->isLoggedIn() ? c : nullptr,
                       MoveMessage{operation, fromCol, fromRow, toCol, toRow});
}

void LoginInterface::GivingUp() {
    if (!scenes().find("OnlineManager")) return;
    if (imClient) {
        engine::Log::info("client iving Up ");
        SendMoveEvent(CODE_CLIENT_GAVE_UP, 0, 0, 0, 0);
    } else {
        engine::Log::info("host iving Up ");
        SendMoveEvent(CODE_HOST_GAVE_UP, 0, 0, 0, 0);
    }
}

void LoginInterface::OnUserVariableUpdateMove(const gameserver::UserVariablesUpdateEvent& e) {
    engine::Log::info("move recieved");
    gameserver::Client* c = client();
    if (!c || !e.user || e.user == c->mySelf()) return;
    if (!MoveMessages::fromGamePartner(*c, e.user)) {
        engine::Log::warning("Move of " + e.user->name() +
                             " ignored: not the other player of this game room");
        return;
    }
    const std::optional<MoveMessage> m = MoveMessages::read(*e.user);
    if (!m) return;
    engine::Log::info("Move " + std::to_string(m->turn) + " " + MoveMessages::describe(*m));
    // The client's game scene may still be loading while the host opens.
    if (!early_.empty() || !gameStarted()) {
        if (early_.size() >= SmartFoxManager::kMaxEarlyMoves) {
            engine::Log::warning("Move dropped: the game has not started");
            return;
        }
        early_.push_back(*m);
        return;
    }
    playMove(*m);
}

void LoginInterface::playMove(const MoveMessage& move) {
    MoveMessages::logTimingOf("played", move);
    const MoveMessage* m = &move;
    Board4& board = Board4::getInstance();
    OnlineUIManager* ui = onlineScreenManager.get();
    switch (m->turn) {
        case SmartFoxManager::CODE_MOVE:
            board.move(m->fromCol, m->fromRow, m->toCol, m->toRow);
            break;
        case SmartFoxManager::CODE_SWITCH:
            board.switchPlayer(~board.currentPlayer & 3);
            break;
        case SmartFoxManager::CODE_CHOSE:
            board.chooseCapture(m->toCol, m->toRow);
            break;
        case CODE_PAUSE:
            if (ui) ui->pauseGame();
            break;
        case CODE_UNPAUSE:
            if (ui) ui->recieveUnPauseGame();
            break;
        case CODE_CLIENT_GAVE_UP:  // the client plays black: white wins
            board.endGame(Board::PAWN_IS_WHITE);
            break;
        case CODE_HOST_GAVE_UP:
            board.endGame(Board::PAWN_IS_BLACK);
            break;
        default:
            engine::Log::error("Unknown move");
    }
}

void LoginInterface::sendMessage(const std::string& message) {
    if (gameserver::Client* c = client()) c->sendPublicMessage(message);
}

void LoginInterface::OnPublicMessage(const gameserver::PublicMessageEvent& e) {
    gameserver::Client* c = client();
    const bool mine = e.sender && c && e.sender == c->mySelf();
    const std::string sender = mine ? " Moi" : (e.sender ? e.sender->name() : "?");
    // Names and texts come from other people: escaped, they read back as
    // typed and cannot open a tag of their own.
    messageHistory += "<color=#C47A2FFF> <b>" + engine::escapeMarkup(sender) + ":</b></color>\n" +
                      engine::escapeMarkup(e.message) + "\n";
    showHistory();
}

void LoginInterface::showHistory() {
    OnlineUIManager* ui = onlineScreenManager.get();
    // The lobby's manager goes with the lobby scene; the game scene may have its own.
    if (!ui) ui = scenes().findComponent<OnlineUIManager>();
    if (ui) ui->showChatHistory(messageHistory);
}
