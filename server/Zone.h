#pragma once
// A zone: its rooms and its logged-in users. Every operation takes the zone's
// lock, so room capacity, name uniqueness and the order of a room's events hold
// whatever thread a request arrives on. Frames are handed to the recipients'
// send queues while the lock is held, so every user sees a room's events in
// sequence order.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gameserver/protocol/Messages.h"
#include "server/Config.h"

namespace gameserver {

using SharedFrame = std::shared_ptr<const std::string>;

// Where a user's frames go (the session). Must not call back into the zone.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void deliver(const SharedFrame& frame) = 0;
    virtual std::int32_t peerId() const = 0;
};

struct Room;

struct User {
    std::int32_t id = 0;
    std::string name;
    std::string key;  // case-folded name, unique in the zone
    Peer* peer = nullptr;
    VarList vars;
    Room* room = nullptr;       // the one room the user is in, if any
    Room* ownedRoom = nullptr;  // a room this user created that still exists
};

struct Room {
    std::int32_t id = 0;
    std::string name;
    bool isGame = true;
    std::int32_t maxUsers = 2;
    bool created = false;  // made by a user: removed when it empties
    User* owner = nullptr;
    std::vector<User*> members;  // join order: the first is white
    std::uint64_t seq = 0;
};

class Zone {
public:
    explicit Zone(const ZoneConfig& config);
    const std::string& name() const { return name_; }

    // Each returns what the requesting session must know; the events for the
    // other users are delivered from inside.
    struct LoginResult {
        std::shared_ptr<User> user;  // null when refused
        std::string error;
    };
    LoginResult login(Peer& peer, std::int32_t userId, const std::string& requestedName);
    void logout(User& user);
    void join(User& user, const std::string& roomName);
    void createRoom(User& user, const msg::CreateRoom& request);
    void setVariables(User& user, const VarList& vars);
    void publicMessage(User& user, const std::string& text);

    std::size_t userCount();

private:
    void leaveRoomLocked(User& user);
    void removeRoomLocked(Room& room);
    void broadcastZoneLocked(const ServerMessage& message);
    void broadcastRoomLocked(const Room& room, const ServerMessage& message,
                             const User* except = nullptr);
    RoomInfo infoLocked(const Room& room, bool withUsers) const;
    std::string uniqueNameLocked(std::string name, std::int32_t userId) const;

    std::string name_;
    std::int32_t userRoomMaxUsers_;
    std::mutex mutex_;
    std::int32_t nextRoomId_ = 1;
    std::vector<std::unique_ptr<Room>> rooms_;  // in creation order
    std::unordered_map<std::string, Room*> roomsByName_;
    std::unordered_map<std::string, std::shared_ptr<User>> usersByKey_;
};

// Shared, immutable frame for one message; large lists are split by the callers.
SharedFrame makeFrame(const ServerMessage& message);

// Name as the server keeps it: control characters dropped, spaces trimmed,
// cut to kMaxNameBytes on a character boundary.
std::string sanitizeName(const std::string& name);
// `text` cut to at most `maxBytes` without splitting a UTF-8 sequence.
std::string truncateUtf8(const std::string& text, std::size_t maxBytes);

}  // namespace gameserver
