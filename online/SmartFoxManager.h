#pragma once
// The connection over which online games are played: one game-server client
// for the whole run, on an object of its own that survives scene changes.
//
// Made on first use by getInstance(), it connects at once to the game server
// (GameServerAddress) in the zone ZONE; login() logs in when the player asks,
// and a successful login enters the lobby room DEFAULT_ROOM. Every frame it
// runs the client's queued events, so its handlers (and the replay of the
// peer's moves) run on the main thread inside update().
//
// It carries the move messages of online games (MoveMessage.h):
// SendMoveEvent sends one while the scene's match is online, and OnRecieveMove
// replays what the other user of the current game room sent, on Board4 or
// the scene's GameController. A message from anyone else is ignored. A game
// over received from the peer is played without being sent back. What the
// peer sends before this device's game has started (its game scene still
// loading, white quick to open) is kept, and played in order once the board
// has its first turn; leaving the room drops it.
//
// A connection lost with the reason "idle" goes back to the scene "Menu" and
// destroys the manager; the next getInstance() makes and connects a new one.
// Any other loss is only logged: the manager stays, not connected.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "gameserver/client/Client.h"
#include "online/GameServerAddress.h"
#include "online/MoveMessage.h"

class SmartFoxManager : public engine::Component {
public:
    static constexpr const char* HOST = GameServerAddress::kDefaultHost;  // unless set
    static constexpr const char* ZONE = "quillonMMOV4";
    static constexpr const char* DEFAULT_ROOM = "Lobby";
    static constexpr int TCP_PORT = GameServerAddress::kDefaultPort;  // unless set
    static constexpr bool DEBUG = true;

    // Operation codes of the move message ("turn").
    static constexpr int CODE_MOVE = 0;
    static constexpr int CODE_SWITCH = 1;
    static constexpr int CODE_CHOSE = 2;
    static constexpr int CODE_PROPOSE_DRAW = 3;
    static constexpr int CODE_ACCEPT_DRAW_WHITE = 4;
    static constexpr int CODE_REFUSE_DRAW_WHITE = 5;
    static constexpr int CODE_ACCEPT_DRAW_BLACK = 6;
    static constexpr int CODE_REFUSE_DRAW_BLACK = 7;
    static constexpr int CODE_WIN_BLACK = 8;
    static constexpr int CODE_WIN_WHITE = 9;
    static constexpr int CODE_WIN_DRAW = 10;
    // Messages kept for a game that has not started; more are dropped.
    static constexpr std::size_t kMaxEarlyMoves = 256;

    std::string _playerName;  // through PlayerName
    bool _status_connected = false;
    std::unique_ptr<gameserver::Client> mySmartFox;
    std::string userName = "...";     // not read
    bool loggedIn = false;            // never set back
    gameserver::RoomPtr currentRoom;  // the current room at the last room join
    gameserver::ConfigData cfg;       // not used: the connection uses its own settings
    static engine::Ref<SmartFoxManager> _instance;

    // The manager, made (and connecting) when there is none.
    static SmartFoxManager& getInstance();
    // The manager if there is one; never makes one.
    static SmartFoxManager* existing();

    // An empty name becomes "Player_<0..999>_<0..999>" when first read.
    std::string PlayerName();
    void setPlayerName(std::string name) { _playerName = std::move(name); }

    bool LoginSuccess() const { return loggedIn; }
    bool Connected() const { return _status_connected; }
    // The client once logged in, otherwise none.
    gameserver::Client* smarFox() const { return loggedIn ? mySmartFox.get() : nullptr; }

    void login();
    void SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow);
    // Leaves online play: stored "isOnline" := 0 (saved), the scene's match no
    // longer online, and, when logged in
    // and not there yet, back to DEFAULT_ROOM.
    void quitOnline();

    // True while a game over that the peer sent is being played on the board:
    // the online bridge does not send it back.
    bool replayingGameOver() const { return replayingGameOver_; }

protected:
    void awake() override;
    void update() override;

private:
    void registerHandlers();
    void OnConnection(const gameserver::ConnectionEvent& e);
    void OnConnectionLost(const gameserver::ConnectionLostEvent& e);
    void OnLogin(const gameserver::LoginEvent& e);
    void onJoinRoom(const gameserver::RoomJoinEvent& e);
    void onJoinError(const gameserver::RoomJoinErrorEvent& e);
    void OnRecieveMove(const gameserver::UserVariablesUpdateEvent& e);
    void play(const MoveMessage& m);
    // The game scene's bridge is up and the first turn has begun.
    bool gameStarted() const;
    engine::Task goHomeAndKill();

    engine::SubscriptionSet handlers_;
    bool replayingGameOver_ = false;
    std::deque<MoveMessage> early_;
};
