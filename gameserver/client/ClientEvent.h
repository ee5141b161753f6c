#pragma once
// The parameters of the events the client raises, one struct per event kind.
// A handler reads named, typed fields, so a misspelt or mistyped parameter
// does not compile.
#include <string>
#include <vector>

#include "gameserver/client/Entities.h"

namespace gameserver {

// The outcome of connect(): raised once the server has greeted the client, or
// once the attempt failed.
struct ConnectionEvent {
    bool success = false;
    std::string error;  // why it failed; empty on success
};

// The connection has ended; raised once per connection that succeeded.
struct ConnectionLostEvent {
    // The server's reason (see CloseReason), "manual" after disconnect() or
    // killConnection(), "unknown" when the socket just dropped.
    std::string reason;
};

struct LoginEvent {
    UserPtr user;  // the own user, with the name the server settled on
    std::string zone;
};

struct LoginErrorEvent {
    std::string errorMessage;
};

struct LogoutEvent {};

struct RoomAddedEvent {
    RoomPtr room;
};

struct RoomRemovedEvent {
    RoomPtr room;  // no longer in the room list
};

struct RoomJoinEvent {
    RoomPtr room;
};

struct RoomJoinErrorEvent {
    std::string errorMessage;
    std::string roomName;  // as asked for
};

struct RoomCreationErrorEvent {
    std::string errorMessage;
    std::string roomName;  // as asked for
};

struct UserEnterRoomEvent {
    RoomPtr room;
    UserPtr user;
};

struct UserExitRoomEvent {
    RoomPtr room;
    UserPtr user;  // null when the user was not known (it was in a room not joined)
};

struct UserCountChangeEvent {
    RoomPtr room;
    int uCount = 0;
};

struct UserVariablesUpdateEvent {
    UserPtr user;                          // holds the new values already
    std::vector<std::string> changedVars;  // the names the update set, each once
};

struct PublicMessageEvent {
    UserPtr sender;  // null when the sender is not known
    std::string message;
    RoomPtr room;
};

enum class ClientLogLevel { Info, Warning, Error };

}  // namespace gameserver
