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
// Its GameSession (on the same object) carries the move messages of online
// games: the manager feeds it the login, the room joins and the variables
// updates; the game scene's bridge subscribes to it. SendMoveEvent sends one
// message as it is, while the scene's match is online.
//
// A connection lost with the reason "idle" raises idleLost (whoever shows
// the screens sends the player home) and destroys the manager; the next
// getInstance() makes and connects a new one. Any other loss is tried again
// by itself (Reconnection: a growing, scattered wait), and a player who had
// logged in logs in again under the same name and is back in DEFAULT_ROOM.
// A first connection that fails waits for retry(); link() tells the screens
// which of these is going on and why.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "gameserver/client/Client.h"
#include "online/GameServerAddress.h"
#include "online/GameSession.h"
#include "online/Reconnection.h"
#include "online/RoomNames.h"

class SmartFoxManager : public engine::Component {
public:
    static constexpr const char* HOST = GameServerAddress::kDefaultHost;  // unless set
    static constexpr const char* ZONE = "quillonMMOV4";
    static constexpr const char* DEFAULT_ROOM = RoomNames::kPresetLobby;
    static constexpr int TCP_PORT = GameServerAddress::kDefaultPort;  // unless set
    static constexpr bool DEBUG = true;

    std::string _playerName;  // through PlayerName
    bool _status_connected = false;
    std::unique_ptr<gameserver::Client> mySmartFox;
    std::string userName = "...";     // not read
    bool loggedIn = false;            // until the connection ends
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
    // An attempt to connect now, after a failed one or during a wait.
    void retry();
    const Reconnection& link() const { return link_; }
    void SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow);
    // Leaves online play: stored "isOnline" := 0 (saved), the scene's match no
    // longer online, and, when logged in
    // and not there yet, back to DEFAULT_ROOM.
    void quitOnline();

    GameSession& session() { return *session_; }

    // A manager whose connection the server closed for idleness, just before
    // it goes: the player is to be sent home.
    static engine::OwnedEvent<SmartFoxManager> idleLost;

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
    void connectNow();
    engine::Task goHomeAndKill();

    engine::SubscriptionSet handlers_;
    GameSession* session_ = nullptr;  // on this object
    Reconnection link_;
    bool loginWanted_ = false;  // the player logged in: after a loss, again by itself
};
