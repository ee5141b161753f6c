#include "online/AutoPlay.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "ai/AICharacters.h"
#include "ai/IAPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "online/AddNewElement.h"
#include "online/ButtonClick.h"
#include "online/LoginInterface.h"
#include "online/MoveMessage.h"
#include "online/OnlineController.h"
#include "online/OnlineGameLink.h"
#include "online/OnlineUIManager.h"
#include "online/RoomInfoDisplay.h"
#include "online/SmartFoxManager.h"
#include "rules/AutoEndTurn.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The scene's line of that room, if the lobby scene shows lines.
RoomInfoDisplay* lineOf(const engine::SceneManager& scenes, const std::string& room) {
    // Lines are matched by the text they show, so this finds one only while it displays exactly
    // the room's name.
    for (RoomInfoDisplay* line : scenes.findComponents<RoomInfoDisplay>())
        if (engine::Text* name = line->roomName.get(); name && name->text() == room) return line;
    return nullptr;
}

// A room where a player waits, else the first empty one; none when all are full.
gameserver::RoomPtr chooseRoom(const gameserver::Client& client) {
    gameserver::RoomPtr empty;
    for (const gameserver::RoomPtr& room : client.roomList()) {
        if (room->name() == SmartFoxManager::DEFAULT_ROOM || !room->isGame()) continue;
        // One waiting player settles the choice at once, while an empty room is only remembered.
        // User counts of 0, 2, 1 give the third room; 2, 0, 0 give the second.
        if (room->userCount() == 1) return room;
        if (room->userCount() == 0 && !empty) empty = room;
    }
    return empty;
}

}  // namespace

std::optional<std::string> AutoPlay::characterName(std::string_view name) {
    const std::string wanted = lower(name);
    for (std::string_view full : AICharacters::kNames) {
        const std::string l = lower(full);
        // The "(ai)" ending may be left out and case is ignored: for a character listed as
        // "Zed(AI)", both "zed" and "ZED(ai)" match. The listed spelling is returned.
        if (wanted == l || wanted + "(ai)" == l) return std::string(full);
    }
    return std::nullopt;
}

AutoPlay& AutoPlay::begin(std::string character) {
    engine::GameObject& object = engine::GameObject::create("AutoPlay");
    object.dontDestroyOnLoad();
    AutoPlay& driver = object.addComponent<AutoPlay>();
    // Set after addComponent, which is early enough because awake() does not read it; gameStep()
    // does once a game is on.
    driver.character = std::move(character);
    MoveMessages::logTiming = true;
    engine::Log::info("Autoplay: " + driver.character + " plays this device's side");
    return driver;
}

std::string AutoPlay::positionText(const Board& board) {
    std::string text;
    for (int row = 0; row < Board::rowsCount; ++row) {
        if (row) text += '/';
        for (int col = 0; col < Board::colsCount; ++col) {
            const uint32_t pawn = board.getPawnAt(col, row) & Board::MASK_PAWN;
            text += pawn == Board::PAWN_IS_WHITE ? 'w' : pawn == Board::PAWN_IS_BLACK ? 'b' : '.';
        }
    }
    return text;
}

void AutoPlay::awake() {
    gameObject().dontDestroyOnLoad();
    // After everything else of the frame (the pause manager sets the scale
    // too): the scale set here is the one the next frame starts with.
    pacing_ = engine().hooks.afterFrame.subscribe([this] { pace(); });
    // The driver outlives the game scenes and starts before the first: it
    // follows the game's board, the one every game scene's match plays on.
    Board4& board = Board4::getInstance();
    board_.add(board.onGameOver.subscribe([this, &board](int w) { gameOver(w, board); }));
    board_.add(board.onPlayerSwitched.subscribe([this, &board](int) {
        if (!playing_ || winner_) return;
        if (++turns_ > maxTurns) {
            engine::Log::info("Autoplay: no end after " + std::to_string(maxTurns) +
                              " turns, the game is a draw");
            board.endGame(Board::PAWN_IS_BOTH);
        }
    }));
}

void AutoPlay::onDestroy() {
    board_.clear();
    pacing_.reset();
    // The scale is shared with other code, so it is put back only if pace() still has it changed.
    if (paced_) time().setTimeScale(1.0);
}

void AutoPlay::pace() {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const Match* match = findMatch();
    const bool remoteTurn = playing_ && !winner_ && match && match->board().currentPlayer != 0 &&
                            match->board().currentPlayer == match->board().nonHumanPlayer;
    if (remoteTurn) {
        // The next frame lasts about as long as this one did.
        const double wall = lastFrameUs_ ? (now - lastFrameUs_) / 1e6 : 0.0;
        const double step = time().unscaledDeltaTime();
        time().setTimeScale(step > 0 ? wall / step : 1.0);
        paced_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (paced_) {
        time().setTimeScale(1.0);
        paced_ = false;
    }
    lastFrameUs_ = now;
}

void AutoPlay::update() {
    if (winner_) {
        // Stopped here rather than in the game over, which may be raised from
        // inside the character's own task.
        if (engine::GameObject* p = player_.get(); p && p->activeSelf()) p->setActive(false);
        return;
    }
    if (lost_) return;
    // Also with the connection gone: the game is where the loss is handled.
    if (const OnlineController* bridge = scenes().findComponent<OnlineController>();
        bridge && bridge->connectionLost()) {
        gameStep();
        return;
    }
    if (!hostRole.empty()) {
        if (scenes().findComponent<OnlineController>())
            gameStep();
        else
            hostLobbyStep();
        return;
    }
    SmartFoxManager& manager = SmartFoxManager::getInstance();
    if (!manager.Connected() && !manager.LoginSuccess()) return;
    if (!manager.LoginSuccess()) {
        if (!loginAsked_) {
            loginAsked_ = true;
            manager.login();
        }
        return;
    }
    if (scenes().findComponent<OnlineController>()) {
        gameStep();
        return;
    }
    if (gameserver::Client* client = manager.smarFox()) lobbyStep(manager, *client);
}

void AutoPlay::lobbyStep(SmartFoxManager& manager, gameserver::Client& client) {
    const auto joined = client.joinedRooms();
    // Only the first joined room is looked at; being in no room or in the default one both count
    // as the lobby.
    const bool inLobby = joined.empty() || joined.front()->name() == SmartFoxManager::DEFAULT_ROOM;
    if (inLobby) {
        const double now = time().unscaledTime();
        // Unscaled time, because pace() changes the scale. The attempt is noted before a room is
        // chosen, so finding none also waits kJoinRetry before the next look.
        if (now - lastJoin_ < kJoinRetry) return;
        lastJoin_ = now;
        const gameserver::RoomPtr room = chooseRoom(client);
        if (!room) return;
        engine::Log::info("Autoplay: joining " + room->name());
        if (RoomInfoDisplay* line = lineOf(scenes(), room->name())) {
            line->joinRoom();
            return;
        }
        // With no line to do the joining, the online setting is stored here before the room is
        // asked for.
        engine::Settings& settings = engine::Settings::instance();
        settings.setInt("isOnline", 1);
        settings.save();
        client.joinRoom(room->name());
        return;
    }
    const gameserver::RoomPtr& room = joined.front();
    // Launches once, with both players present, and only when no line for this room is on show.
    // The flag is set before the call, so later frames do not repeat it.
    if (launched_ || room->userList().size() < 2 || lineOf(scenes(), room->name())) return;
    launched_ = true;
    RoomInfoDisplay::launchGame(*room);
}

void AutoPlay::hostLobbyStep() {
    OnlineUIManager* ui = scenes().findComponent<OnlineUIManager>(true);
    if (!ui) {
        // Started anywhere (the home menu, say): the host rooms are on the
        // lobby scene, so the driver goes there as a player would, once the
        // start's own scene flow (boot, splash, then home) is over, and again
        // should anything take it away.
        hostLaunched_ = false;
        if (scenes().isLoaded("start") || scenes().isLoaded("main")) return;
        const double now = time().unscaledTime();
        if (scenes().hasScene(LoadScene::SCENE_LOBBY) && now - lobbyAsked_ >= kJoinRetry / 2) {
            lobbyAsked_ = now;
            engine::Log::info("Autoplay: going to the lobby scene");
            scenes().loadScene(LoadScene::SCENE_LOBBY, engine::LoadMode::Single);
        }
        return;
    }
    if (!hostLaunched_) {
        hostLaunched_ = true;
        engine::Log::info("Autoplay: opening the host-room lobby as " + hostRole);
        if (UIScreenManager* pages = scenes().findComponent<UIScreenManager>())
            pages->EnableScreen(std::string("HostRooms"));
        if (!ui->onLineLaunched) ui->LaunchOnline();
        engine::GameObject* copy = ui->loginInterface.get();
        if (LoginInterface* lobby =
                copy ? copy->getComponentInChildren<LoginInterface>(true) : nullptr)
            lobby->initAndConnect();
        return;
    }
    LoginInterface* lobby = scenes().findComponent<LoginInterface>();
    gameserver::Client* client = lobby ? lobby->client() : nullptr;
    if (!client || !client->isLoggedIn()) return;
    const auto joined = client->joinedRooms();
    if (joined.empty() || joined.front()->name() != LoginInterface::LOBBY_ROOM) return;
    if (hostRole == "host") {
        if (roomCreated_) return;
        roomCreated_ = true;
        engine::Log::info("Autoplay: creating the room " + lobby->playerName);
        lobby->CreateRoomORJoinRoom();
        ui->CreateRoomAndJoin();
        return;
    }
    const double now = time().unscaledTime();
    if (now - lastJoin_ < kJoinRetry / 4) return;
    lastJoin_ = now;
    engine::GameObject* list = ui->roomsList.get();
    if (!list) return;
    for (engine::GameObject* button : list->children()) {
        if (button->destroyRequested() || !button->activeSelf()) continue;
        if (ButtonClick* click = button->getComponent<ButtonClick>()) {
            engine::Log::info("Autoplay: joining the host room " + button->name());
            click->click();
            return;
        }
    }
}

void AutoPlay::gameStep() {
    if (const OnlineController* bridge = scenes().findComponent<OnlineController>();
        bridge && bridge->connectionLost() && !lost_) {
        // Nothing of this game can reach the other side any more, and no
        // result can be known: the character stops and the run ends.
        lost_ = true;
        if (engine::GameObject* p = player_.get()) p->setActive(false);
        engine::Log::info(
            "Autoplay: the connection to the server ended during the game, no result");
        if (quitAtEnd) startTask(quitSoon());
        return;
    }
    if (player_ || lost_) return;
    // A host waits in its room for the opponent before it opens.
    if (const gameserver::RoomPtr room = OnlineGameLink::gameRoom(); !room || room->userCount() < 2)
        return;
    const Match* match = findMatch();
    if (!match) return;
    const int remote = match->board().nonHumanPlayer;
    if (remote != Board::PAWN_IS_WHITE && remote != Board::PAWN_IS_BLACK) return;
    const int local = ~remote & 3;
    engine::GameObject& holder = engine::GameObject::create("AutoPlayer");
    engine::GameObject* made = AICharacters::add(holder, character);
    IAPlayer* ia = made ? made->getComponent<IAPlayer>() : nullptr;
    if (!ia) {
        engine::Log::error("Autoplay: " + character + " is not a computer character");
        holder.destroy();
        winner_ = -1;
        return;
    }
    ia->IAColor = static_cast<uint8_t>(local);
    ia->marksNonHuman = false;
    // The character ends its own turns; the person's automatic end would
    // only race it.
    for (AutoEndTurn* ender : scenes().findComponents<AutoEndTurn>()) ender->setEnabled(false);
    made->setActive(true);
    player_ = &holder;
    playing_ = true;
    turns_ = 0;
    engine::Log::info(std::string("Autoplay: ") + character + " plays " +
                      (local == Board::PAWN_IS_WHITE ? "white" : "black"));
}

void AutoPlay::gameOver(int winner, const Board& board) {
    if (!playing_ || winner_) return;
    winner_ = winner;
    engine::Log::info("Autoplay: game over, winner " + std::to_string(winner) + ", white " +
                      std::to_string(board.countPawn(Board::PAWN_IS_WHITE)) + " black " +
                      std::to_string(board.countPawn(Board::PAWN_IS_BLACK)) + ", position " +
                      positionText(board));
    if (quitAtEnd) startTask(quitSoon());
}

engine::Task AutoPlay::quitSoon() {
    // Frames may run far faster than the wall clock (headless): the game
    // over must have left the socket before the client is torn down.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(kQuitDelayMs));
    // Awaited instead of slept, so frames go on running until the deadline. The lambda holds its
    // own copy of the deadline.
    co_await engine::until([deadline] { return std::chrono::steady_clock::now() >= deadline; });
    engine::Log::info("Autoplay: quitting");
    engine().requestQuit();
}
