#pragma once
// An event the client raises, with its parameters looked up by key.
//
// Kinds and keys:
//   Connection          "success" (bool), "error" (string, on failure)
//   ConnectionLost      "reason" (string: the server's reason, "manual" after
//                       disconnect or kill, "unknown" when the socket just dropped)
//   Login               "user" (own user, with the name the server settled), "zone"
//   LoginError          "errorMessage"
//   Logout              -
//   RoomAdded           "room"
//   RoomRemoved         "room"
//   RoomJoin            "room"
//   RoomJoinError       "errorMessage", "roomName"
//   RoomCreationError   "errorMessage", "roomName"
//   UserEnterRoom       "room", "user"
//   UserExitRoom        "room", "user"
//   UserCountChange     "room", "uCount" (int)
//   UserVariablesUpdate "user", "changedVars" (names)
//   PublicMessage       "sender" (user, or none), "message", "room"
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "gameserver/client/Entities.h"

namespace gameserver {

enum class EventKind {
    Connection,
    ConnectionLost,
    Login,
    LoginError,
    Logout,
    RoomAdded,
    RoomRemoved,
    RoomJoin,
    RoomJoinError,
    RoomCreationError,
    UserEnterRoom,
    UserExitRoom,
    UserCountChange,
    UserVariablesUpdate,
    PublicMessage,
};

enum class ClientLogLevel { Info, Warning, Error };

class ClientEvent {
public:
    using Param = std::variant<bool, int, std::string, UserPtr, RoomPtr, std::vector<std::string>>;

    explicit ClientEvent(EventKind kind) : kind_(kind) {}
    EventKind kind() const { return kind_; }

    ClientEvent& set(const std::string& key, Param value) {
        params_[key] = std::move(value);
        return *this;
    }
    bool has(const std::string& key) const { return params_.count(key) != 0; }
    // Each getter gives the type's empty value when the key is absent or holds
    // another type.
    bool getBool(const std::string& key) const { return get<bool>(key); }
    int getInt(const std::string& key) const { return get<int>(key); }
    std::string getString(const std::string& key) const { return get<std::string>(key); }
    UserPtr getUser(const std::string& key) const { return get<UserPtr>(key); }
    RoomPtr getRoom(const std::string& key) const { return get<RoomPtr>(key); }
    std::vector<std::string> getStrings(const std::string& key) const {
        return get<std::vector<std::string>>(key);
    }

private:
    template <class T>
    T get(const std::string& key) const {
        auto it = params_.find(key);
        if (it == params_.end()) return T{};
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return T{};
    }
    EventKind kind_;
    std::map<std::string, Param> params_;
};

using EventHandler = std::function<void(const ClientEvent&)>;
using LogHandler = std::function<void(const std::string&)>;
using ListenerId = std::uint64_t;

}  // namespace gameserver
