#pragma once
// The host-room lobby's client, on the connection holder's client
// (SmartFoxConnection), in the zone `zoneName` ("quillonHostRooms" in the
// scenes). Independent of SmartFoxManager: its own connection and handlers.
//
// Connection: initAndConnect() runs init() (stored "isOnline" := 1, the
// handlers, the role) and ConnectToServer(); a successful connection logs in
// as `playerName`, which becomes the name the server settled on and the
// stored "nameJWhite"; a successful login enters "The Lobby" and shows the
// lobby (`connected`). A connection that ends (not by the player) raises
// `connectionLost` and is made again by itself after a growing, scattered
// wait (Reconnection), logging in again under the same name; a first one
// that fails waits for retry(). A second visit finds the holder's client
// connected already: it logs in (again, under the name wanted now) without
// a new connection. Every frame it runs the client's queued events, so
// its handlers run inside update(), paused game or not (a device that
// offered a draw waits, paused, for the answer). The screens follow its events
// (`connecting`, `connectionFailed`, `connected`, `chatChanged`).
//
// Rooms: a host creates a two-user game room named `playerName` and enters
// it as soon as the room appears; rooms holding at most one user are listed
// as buttons (the AddNewElement whose `onlineManager` is this object follows
// `roomsChanged`, `roomsDropped` and `roomFilled`), and a button joins that
// host's room (chooseHostRoom, raising `hostRoomChosen`). Entering one's game room loads
// the game scene of stored "miniName": a host plays white, a client black.
// When an opponent enters the host's room, the host's "nameJ2" label shows
// the opponent's name, now and again 2 s later (SetOtherPlayerLabel).
//
// Moves: its GameSession (added to this object by init()) carries them, as
// SmartFoxManager's does: the one table of codes, with an older host-room
// peer's reading where the peer has not announced the table.
// SendMoveEvent sends one message as it is.
//
// Chat: sendMessage() posts a public message to the room; every public
// message received is appended to `messageHistory` (the game's markup, the
// names and texts escaped) and raised as `chatChanged`.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "gameserver/client/Client.h"
#include "online/GameServerAddress.h"
#include "online/MoveMessage.h"
#include "online/Reconnection.h"
#include "online/RoomNames.h"
#include "setup/BaseLoader.h"

class GameSession;
class SmartFoxConnection;

class LoginInterface : public engine::CloneableComponent<LoginInterface, BaseLoader> {
public:
    static constexpr const char* LOBBY_ROOM = RoomNames::kHostLobby;

    std::string loginErrorMessage;
    gameserver::Client* mySmartFoxConnection = nullptr;  // the holder's; see client()
    engine::Ref<engine::GameObject> roomMgr;             // not read
    engine::Ref<engine::GameObject> onlineManager2;      // not read
    engine::Ref<engine::GameObject> onlineCache;         // not read
    int port = GameServerAddress::port();
    bool imClient = true;  // the role: true client, false host
    bool isOnlineGame = true, reStartLaucher = true, debug = true;  // not read
    std::string adressIP = GameServerAddress::host();
    std::string zoneName = "BasicExamples";
    std::string roomName = "OrvelRoom";  // the host's own room, `playerName` once in the lobby
    std::string playerName = "Zebulo";
    std::string roomJoined;  // the room last asked for
    engine::Ref<engine::Text> playerOnline, playerWaiting;
    std::string messageHistory;
    bool ready = false;

    engine::OwnedEvent<LoginInterface> connecting;        // ConnectToServer
    engine::OwnedEvent<LoginInterface> connectionFailed;  // refused connection or login
    engine::OwnedEvent<LoginInterface> connected;         // logged in, entering the lobby
    engine::OwnedEvent<LoginInterface> connectionLost;    // was up, being made again
    engine::OwnedEvent<LoginInterface, const std::string&> chatChanged;  // messageHistory
    engine::OwnedEvent<LoginInterface> roomsChanged;  // list the rooms again (TakeRoomList)
    engine::OwnedEvent<LoginInterface> roomsDropped;  // drop the rooms TakeRoomList no longer has
    engine::OwnedEvent<LoginInterface, const std::string&> roomFilled;      // no longer open
    engine::OwnedEvent<LoginInterface, const std::string&> hostRoomChosen;  // as the client

    // Connection.
    void initAndConnect();
    void init();
    void ConnectToServer();
    void Login();
    void Disconnect();
    void RemoveAllEvent();
    void ReCallEvent();
    // An attempt to connect now, after a failed one or during a wait.
    void retry();
    const Reconnection& link() const { return link_; }

    // Rooms.
    void CreateRoomORJoinRoom();
    void JoinRoom(const std::string& roomN);
    // A room button's choice: this device joins that host's room as the client.
    void chooseHostRoom(const std::string& roomN);
    std::vector<std::string> TakeRoomList() const;
    void PlayerConnected();
    void ImClient() { imClient = true; }
    void ImHost() { imClient = false; }
    void configureRole();
    void logOut();
    void SendMyName() {}
    // The opponent's name on the host's "nameJ2" label, stored as "nameJBlack"
    // and told to the match in play.
    void SetOtherPlayerLabel();

    // Moves and chat.
    void SendMoveEvent(int operation, int fromCol, int fromRow, int toCol, int toRow);
    void sendMessage(const std::string& message);

    // The client, while the holder that owns it is still there.
    gameserver::Client* client() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    // Handlers.
    void OnConnection(const gameserver::ConnectionEvent& e);
    void OnConnectionLost(const gameserver::ConnectionLostEvent& e);
    void subscribe(gameserver::Client& c, bool withLogout);
    void OnLogin(const gameserver::LoginEvent& e);
    void OnLoginError(const gameserver::LoginErrorEvent& e);
    void OnLogout(const gameserver::LogoutEvent& e);
    void OnRoomAdded(const gameserver::RoomAddedEvent& e);
    void OnJoinRoom(const gameserver::RoomJoinEvent& e);
    void OnUserEnterRoom(const gameserver::UserEnterRoomEvent& e);
    void OnUserExitRoom(const gameserver::UserExitRoomEvent& e);
    void OnPublicMessage(const gameserver::PublicMessageEvent& e);

    GameSession& session();
    void refreshButtons();
    engine::Task otherPlayerLabelLater();

    // One subscription per event kind, so that RemoveAllEvent can leave some
    // in place; a copy of the component starts with none.
    struct Handlers {
        engine::Subscription connection, connectionLost, login, loginError, logout, roomAdded,
            roomJoin, userEnter, publicMessage, userExit, variables;
        Handlers() = default;
        Handlers(const Handlers&) {}
        Handlers& operator=(const Handlers&) { return *this; }
    } handlers_;
    engine::Ref<SmartFoxConnection> holder_;
    engine::Ref<GameSession> session_;
    Reconnection link_;
};
