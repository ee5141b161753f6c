#pragma once
// The game-server client. One network thread (Asio) talks to the server and
// fills an event queue; processEvents(), called on the caller's thread (once a
// frame, say), applies what arrived to the known rooms and users and raises
// the events. Everything but the network work happens on the caller's thread,
// so handlers need no locks. Requests may be sent from the caller's thread at
// any time; while not connected they are dropped with a warning.
//
// Each event kind is an engine::Event: subscribe() returns the Subscription
// that keeps the handler; dropping it (or the SubscriptionSet holding it)
// removes the handler. Only the client raises its events.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "gameserver/client/ClientEvent.h"
#include "gameserver/client/Entities.h"

namespace gameserver {

class Client {
public:
    explicit Client(bool debug = false);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connection. The Connection event reports the outcome. Connecting while
    // connected or connecting is ignored with a warning.
    void connect(const ConfigData& config);
    void connect(const std::string& host, int port);
    bool isConnected() const;
    // Both close the connection and raise ConnectionLost with "manual";
    // killConnection also drops what is still waiting to be sent.
    void disconnect();
    void killConnection();

    // Requests.
    void login(const std::string& userName);  // in the zone of the connection settings
    void login(const std::string& userName, const std::string& password, const std::string& zone);
    void logout();
    // Joining leaves the room joined before: a user is in at most one room.
    void joinRoom(const std::string& roomName);
    void createRoom(const RoomSettings& settings);
    // The own user takes the values at once; the other users of the room get a
    // UserVariablesUpdate event (the sender gets none).
    void setUserVariables(const VarList& variables);
    void sendPublicMessage(const std::string& text);  // to the room the user is in
    // Counts as activity for the server's idle time-out; nothing is raised.
    void sendKeepAlive();

    // Runs the handlers of everything queued since the last call. A handler
    // may call it again (a modal wait, say); events still run in arrival order.
    void processEvents();
    // Called on the network thread each time something comes for
    // processEvents, so a caller's loop at rest can wake for it.
    void setIncomingNotifier(std::function<void()> notify);
    // What the network thread has queued and processEvents() has not run yet
    // (messages, connection ends, log lines).
    std::size_t queuedCount() const;

    // Events. Subscribing or unsubscribing from a handler is safe and takes
    // effect for the next event.
    engine::Event<const ConnectionEvent&>& onConnection();
    engine::Event<const ConnectionLostEvent&>& onConnectionLost();
    engine::Event<const LoginEvent&>& onLogin();
    engine::Event<const LoginErrorEvent&>& onLoginError();
    engine::Event<const LogoutEvent&>& onLogout();
    engine::Event<const RoomAddedEvent&>& onRoomAdded();
    engine::Event<const RoomRemovedEvent&>& onRoomRemoved();
    engine::Event<const RoomJoinEvent&>& onRoomJoin();
    engine::Event<const RoomJoinErrorEvent&>& onRoomJoinError();
    engine::Event<const RoomCreationErrorEvent&>& onRoomCreationError();
    engine::Event<const UserEnterRoomEvent&>& onUserEnterRoom();
    engine::Event<const UserExitRoomEvent&>& onUserExitRoom();
    engine::Event<const UserCountChangeEvent&>& onUserCountChange();
    engine::Event<const UserVariablesUpdateEvent&>& onUserVariablesUpdate();
    engine::Event<const PublicMessageEvent&>& onPublicMessage();
    // The client's log lines of one level.
    engine::Event<const std::string&>& onLog(ClientLogLevel level);

    // What the client knows, as of the last processEvents().
    const std::vector<RoomPtr>& roomList() const;
    RoomPtr getRoomByName(const std::string& name) const;
    // The room the user is in first (the current room); empty when in none.
    std::vector<RoomPtr> joinedRooms() const;
    UserPtr mySelf() const;
    // The own user and the users of joined rooms.
    std::vector<UserPtr> users() const;
    std::size_t userCount() const;
    bool isLoggedIn() const;
    const std::string& currentZone() const;
    bool debug() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gameserver
