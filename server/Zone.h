#pragma once
// A zone: its rooms and its logged-in users, safe to use from any thread.
//
// Locks, always taken in this order: the zone's lock (users, the room set,
// room membership), a room's lock (its members' order, its sequence number and
// the delivery of its events), a user's variables lock. Joins, leaves,
// creations and logins take the zone's lock, so capacity and name uniqueness
// hold under races; variable updates and messages take only their room's lock,
// so busy rooms do not wait for each other. Frames are handed to the
// recipients' send queues while the room's lock is held, so every user sees a
// room's events in sequence order.
//
// A user's own requests arrive on one thread (its session's), one at a time;
// User::room is changed only by them, so that thread reads it without a lock.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gameserver/protocol/Limits.h"
#include "gameserver/protocol/Messages.h"
#include "gameserver/protocol/Text.h"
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
    std::mutex varsMutex;
    VarList vars;               // under varsMutex
    Room* room = nullptr;       // the one room the user is in, if any
    Room* ownedRoom = nullptr;  // a room this user created that still exists
};

struct Room {
    std::int32_t id = 0;
    std::string name;
    bool isGame = true;
    std::int32_t maxUsers = 2;
    bool created = false;       // made by a user: removed when it empties
    std::size_t listBytes = 0;  // what the room adds to a login reply at most
    User* owner = nullptr;
    std::mutex mutex;
    // Changed under the zone's lock and this lock, so either lock allows reading.
    std::vector<User*> members;  // join order: the first is white
    std::uint64_t seq = 0;       // under `mutex`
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
    // Sends the zone's users the counts of the rooms whose count changed since
    // the last call; the server calls it every kCountFlushInterval. Gathering
    // keeps a burst of joins from costing one frame per join per zone user.
    void flushUserCounts();

private:
    void leaveRoomLocked(User& user);
    void removeRoomLocked(Room& room);
    void countChangedLocked(const Room& room);
    void broadcastZoneLocked(const ServerMessage& message);
    void broadcastRoomLocked(const Room& room, const ServerMessage& message,
                             const User* except = nullptr);
    RoomInfo infoLocked(const Room& room, bool withUsers) const;  // room lock held
    std::string uniqueNameLocked(std::string name, std::int32_t userId) const;

    std::string name_;
    std::int32_t userRoomMaxUsers_;
    std::mutex mutex_;
    std::int32_t nextRoomId_ = 1;
    std::vector<std::unique_ptr<Room>> rooms_;  // in creation order
    std::unordered_map<std::string, Room*> roomsByName_;
    std::unordered_map<std::int32_t, Room*> roomsById_;
    std::vector<std::int32_t> countChanged_;  // room ids, each once
    std::size_t listBytes_ = 0;               // the rooms' listBytes together
    std::unordered_map<std::string, std::shared_ptr<User>> usersByKey_;
};

// Shared, immutable frame for one message; large lists are split by the callers.
SharedFrame makeFrame(const ServerMessage& message);

// A login reply (the zone's room list in parts, then the login frame) enters
// the send queue at once, so it must fit in kMaxLoginReplyBytes and
// kMaxLoginReplyFrames or every login is cut as a client that does not read.
// The most bytes one room adds to the room list: its user count full and its
// sequence number at its largest.
std::size_t roomListEntryBytes(std::int32_t id, const std::string& name, bool isGame,
                               std::int32_t maxUsers);
struct LoginReplySize {
    std::size_t bytes = 0;
    std::size_t frames = 0;
    bool fits() const { return bytes <= kMaxLoginReplyBytes && frames <= kMaxLoginReplyFrames; }
};
// The reply for `rooms` rooms whose entries take `entryBytes` together.
LoginReplySize loginReplySize(const std::string& zoneName, std::size_t rooms,
                              std::size_t entryBytes);
// Empty when the login reply of the zone's preset rooms fits; otherwise why not.
std::string loginReplyFault(const ZoneConfig& zone);

}  // namespace gameserver
