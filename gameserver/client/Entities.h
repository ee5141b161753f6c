#pragma once
// The users and rooms a client knows. The client updates them on the caller's
// thread while it processes events; handlers and callers only read them. The
// same user or room is always the same object, so they compare by identity.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameserver/protocol/Limits.h"
#include "gameserver/protocol/Messages.h"

namespace gameserver {

class User {
public:
    std::int32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    bool isItMe() const { return isItMe_; }
    // A user variable by name; nothing when the user has none of that name.
    std::optional<std::int32_t> variable(const std::string& name) const;
    bool containsVariable(const std::string& name) const { return variable(name).has_value(); }
    const VarList& variables() const { return vars_; }

private:
    friend class Client;
    std::int32_t id_ = 0;
    std::string name_;
    bool isItMe_ = false;
    VarList vars_;
};

class Room {
public:
    std::int32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    bool isGame() const { return isGame_; }
    std::int32_t maxUsers() const { return maxUsers_; }
    std::int32_t maxSpectators() const { return maxSpectators_; }
    // Kept up to date for every room of the zone.
    std::int32_t userCount() const { return userCount_; }
    // Filled only while the local user is in the room (empty elsewhere), in
    // the same order on every client: the first user entered first.
    const std::vector<std::shared_ptr<User>>& userList() const { return users_; }
    bool isJoined() const { return joined_; }
    // Sequence number of the last room event seen.
    std::uint64_t sequence() const { return seq_; }

private:
    friend class Client;
    std::int32_t id_ = 0;
    std::string name_;
    bool isGame_ = false;
    std::int32_t maxUsers_ = 0;
    std::int32_t maxSpectators_ = 0;
    std::int32_t userCount_ = 0;
    std::vector<std::shared_ptr<User>> users_;
    bool joined_ = false;
    std::uint64_t seq_ = 0;
};

using UserPtr = std::shared_ptr<User>;
using RoomPtr = std::shared_ptr<Room>;

// Settings of a room to create.
struct RoomSettings {
    std::string name;
    bool isGame = true;
    std::int32_t maxUsers = 2;
    std::int32_t maxSpectators = 0;
};

// How to reach the server.
struct ConfigData {
    std::string host = "127.0.0.1";
    int port = 9933;
    std::string zone;
    bool debug = false;
    // While connected the client pings the server this often by itself, so
    // that a player who only waits (in the lobby, or on the opponent's turn)
    // keeps its seat and its connection. 0 or less: no keep-alive.
    double keepAliveSeconds = kKeepAliveIntervalSeconds;
};

}  // namespace gameserver
