#pragma once
// A zone: its rooms and its logged-in users, safe to use from any thread.
//
// Locks, always taken in this order: the zone's lock (users, the room set,
// room membership, the room list and who looks at it), a room's lock (its
// members' order, its sequence number and the delivery of its events), a
// user's variables lock. Two room locks are never held at once. Joins, leaves,
// creations, logins and the sending of the room list's changes take the zone's
// lock, so capacity and name uniqueness hold under races; variable updates and
// messages take only their room's lock, so busy rooms do not wait for each
// other. Frames are handed to the recipients' send queues while the room's
// lock is held, so every user sees a room's events in sequence order.
//
// The room list reaches only its viewers: the users in the zone's lobby room,
// or every user of a zone that has no lobby. A login is told the rooms of the
// config (the list of a zone without a lobby: every room); entering the lobby
// gives the whole list. Room additions, removals and user counts gather in a
// window that flushListChanges() (or the request that makes it too large)
// sends to the viewers as one shared buffer, in the order they happened,
// counts last (each room once, as it stands at the flush). A user that is
// not a viewer hears of no other room than its own, except the removal of a
// room its client may still list (below).
//
// Races. The list, the counts, the window and the set of viewers change only
// under the zone's lock, so a change is either before a user enters the lobby
// or after. Before: the list it gets shows it; if the change still waits in
// the window, the window repeats a count, and leaves out for this user the
// addition of a room that its list showed (no room is announced twice).
// After: the window brings it. A user leaving the lobby hears nothing of the
// window it leaves. Per room, a viewer sees states in order: the list or the
// addition (encoded at the flush, with the count as it stands), then at most
// one entry per window, with sequence numbers that never go back. The creator
// of a room is told of it at once (the answer to its request), and its own
// addition is left out of the window in the same way.
//
// A client keeps the rooms it has been told of until it hears they are
// removed, and lists arriving later only add to what it knows. So a removal
// also reaches, with the next flush, the users outside the lobby whose client
// may still list the room: those who were told of it before they left the
// lobby (`listSeenAt`: the list they got or the last flush they heard,
// whichever is later), and the users who were in it.
//
// A lobby's events to its members and the window's buffers go out through
// Peer::deliverLater(): queued at once, so in order with everything else, and
// written within a few milliseconds.
//
// A user's own requests arrive on one thread (its session's), one at a time;
// User::room is changed only by them, so that thread reads it without a lock.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gameserver/protocol/Limits.h"
#include "gameserver/protocol/Messages.h"
#include "gameserver/protocol/Text.h"
#include "server/Config.h"
#include "server/Match.h"
#include "server/MatchObserver.h"

namespace gameserver {

using SharedFrame = std::shared_ptr<const std::string>;

// Where a user's frames go (the session). Must not call back into the zone. A
// shared buffer holds one or more whole frames.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void deliver(const SharedFrame& frame) = 0;
    // For frames that nobody waits on (a lobby's traffic): queued now, in
    // order with the others, but written within a few milliseconds, so that
    // a burst of them costs one write.
    virtual void deliverLater(const SharedFrame& frame) { deliver(frame); }
    virtual std::int32_t peerId() const = 0;
    // The protocol version the client said it speaks (hello).
    virtual int protocolVersion() const { return kProtocolVersion; }
    // When the client last sent anything (a request or a keep-alive).
    // A peer that does not tell is taken as heard now.
    virtual std::chrono::steady_clock::time_point lastHeard() const {
        return std::chrono::steady_clock::now();
    }
};

// The referee of a zone's game rooms of two users; off when `codes` is empty.
struct RefereeSettings {
    std::optional<MoveCodes> codes;
    std::chrono::steady_clock::duration seatSilence = std::chrono::seconds(10);
    std::chrono::steady_clock::duration grace = std::chrono::seconds(60);
    std::chrono::steady_clock::duration turnLimit{};  // zero: no limit
    MatchObserver* observer = nullptr;
    bool logResults = true;  // an info line per finished game (off with --quiet)
};

struct Room;
struct User;
// Users outside the lobby by the list version they were last told of.
using ListKnowers = std::multimap<std::uint64_t, User*>;

struct User {
    std::int32_t id = 0;
    std::string name;
    std::string key;  // case-folded name, unique in the zone
    Peer* peer = nullptr;
    // The case-folded name a session token proved this user to be (it may
    // differ from `key` while an old connection still holds the name); empty
    // for a login without a token. Only such a user takes a seat back.
    std::string identity;
    // The player this user is: the name the token proved, as it was given,
    // or the login's name. Its games are kept and listed under it.
    std::string player;
    std::mutex varsMutex;
    VarList vars;               // under varsMutex
    Room* room = nullptr;       // the one room the user is in, if any
    Room* ownedRoom = nullptr;  // a room this user created that still exists
    // Under the zone's lock. Set while the user is out of the lobby after
    // having seen its list: it was told of the rooms added up to `listSeenAt`.
    bool seenList = false;
    std::uint64_t listSeenAt = 0;
    ListKnowers::iterator knowerEntry;
    std::uint64_t listGivenAt = 0;  // the list's version when it last entered the lobby
    // Rooms whose addition waits in the window that it was told of already
    // (its own, and those of the list it got): the window leaves them out.
    std::vector<std::int32_t> toldOfPending;
};

struct Room {
    std::int32_t id = 0;
    std::string name;
    bool isGame = true;
    std::int32_t maxUsers = 2;
    bool created = false;       // made by a user: removed when it empties
    std::size_t listBytes = 0;  // what the room adds to a login reply at most
    User* owner = nullptr;
    // Under the zone's lock.
    bool addPending = false;             // its addition waits in the window
    std::uint64_t addedVersion = 0;      // the list's version when the room was added
    std::string listEntry;               // the room as lists show it (JSON), kept current
    bool countPending = false;           // its count changed since the last flush
    std::vector<std::int32_t> visitors;  // created rooms: the users who were in it
    std::mutex mutex;
    // Changed under the zone's lock and this lock, so either lock allows reading.
    std::vector<User*> members;  // join order: the first is white
    std::uint64_t seq = 0;       // under `mutex`
    // Refereed rooms (a game room of two in a zone with a referee): the game
    // in progress or the last one, under `mutex`; made when the second user
    // comes in while no game is in progress.
    bool refereed = false;
    std::unique_ptr<Match> match;
    std::uint64_t matchId = 0;
    std::array<std::string, 2> seatKeys;  // the case-folded names of white and black
};

class Zone {
public:
    explicit Zone(const ZoneConfig& config);
    const std::string& name() const { return name_; }
    // Before the server runs: the referee of the zone's game rooms.
    void setReferee(const RefereeSettings& settings);
    // Marks silent seats away and back, ends the games whose turn time or
    // grace period has run out; the server calls it from its sweep.
    void sweepMatches(std::chrono::steady_clock::time_point now);

    // Each returns what the requesting session must know; the events for the
    // other users are delivered from inside.
    struct LoginResult {
        std::shared_ptr<User> user;  // null when refused
        std::string error;
    };
    // `provenName`: the name of the session token the login came with.
    LoginResult login(Peer& peer, std::int32_t userId, const std::string& requestedName,
                      const std::string& provenName = {});
    void logout(User& user);
    void join(User& user, const std::string& roomName);
    void createRoom(User& user, const msg::CreateRoom& request);
    void setVariables(User& user, const VarList& vars);
    void publicMessage(User& user, const std::string& text);

    // At start, before any client: the game of a room of the config brought
    // back from the database, its seats away (each has the grace period to
    // come back with its token). Nothing, with the reason, when the room is
    // not a refereed room of this zone or already holds a game.
    std::optional<MatchKey> restoreMatch(const std::string& roomName, std::unique_ptr<Match> match,
                                         const std::string& whiteName, const std::string& blackName,
                                         std::string& error);

    std::size_t userCount();
    // Sends the room list's viewers what changed in it since the last call
    // (rooms added and removed, user counts), and the removals to those
    // outside the lobby who know the room; the server calls it every
    // kCountFlushInterval. Gathering keeps a burst of joins from costing one
    // frame per join per viewer.
    void flushListChanges();

private:
    // A room added or removed since the last flush.
    struct ListChange {
        SharedFrame frame;  // roomAdd or roomRemove
        std::int32_t room = 0;
        bool removal = false;
        std::uint64_t addedVersion = 0;      // removal: when the room was added
        std::vector<std::int32_t> visitors;  // removal: the users who were in it
    };

    void flushLocked();
    void flushIfLargeLocked();
    void tellRemovalsLocked(const std::vector<const ListChange*>& removals);
    bool isViewerLocked(const User& user) const { return !lobby_ || user.room == lobby_; }
    template <class F>
    void forEachViewerLocked(F&& f);
    void sendListLocked(User& user, bool presetOnly);
    void toldOfPendingLocked(User& user, std::int32_t room);
    void becomeKnowerLocked(User& user);
    void stopKnowingLocked(User& user);
    void leaveRoomLocked(User& user, bool loggingOut = false);
    void removeRoomLocked(Room& room);
    void countChangedLocked(Room& room);
    void broadcastRoomLocked(const Room& room, const ServerMessage& message,
                             const User* except = nullptr);
    RoomInfo infoLocked(const Room& room, bool withUsers) const;  // room lock held
    // The referee, under the room's lock.
    bool refereeStepLocked(User& user, Room& room, const VarList& vars);
    void startMatchLocked(Room& room);
    void finishMatchLocked(Room& room);
    void seatChangedLocked(Room& room, int seat, bool connected,
                           std::chrono::steady_clock::time_point now);
    // The seat (1 white, 2 black) that the user's token proves and whose
    // holder is not in the room; 0 when none.
    int awaySeatOfLocked(const User& user, const Room& room) const;
    // The joiner takes back the seat its token proved it holds; false when it has none.
    bool reseatLocked(User& user, Room& room);
    // Whether the user may come into the room: not while the room's game,
    // brought back by a restart, waits for a seat that is not the user's.
    bool mayJoinLocked(const User& user, const Room& room) const;
    MatchKey keyOf(const Room& room) const;
    std::string uniqueNameLocked(std::string name, std::int32_t userId) const;

    std::string name_;
    std::int32_t userRoomMaxUsers_;
    RefereeSettings referee_;
    std::mutex mutex_;
    std::int32_t nextRoomId_ = 1;
    std::vector<std::unique_ptr<Room>> rooms_;  // in creation order
    std::unordered_map<std::string, Room*> roomsByName_;
    std::unordered_map<std::int32_t, Room*> roomsById_;
    std::vector<std::int32_t> countChanged_;  // room ids, each once
    std::size_t listBytes_ = 0;               // the rooms' listBytes together
    std::unordered_map<std::string, std::shared_ptr<User>> usersByKey_;
    std::unordered_map<std::int32_t, User*> usersById_;
    Room* lobby_ = nullptr;
    std::uint64_t listVersion_ = 0;     // counts additions and removals of rooms
    std::uint64_t flushedVersion_ = 0;  // listVersion_ at the last flush
    std::vector<ListChange> window_;
    std::size_t windowBytes_ = 0;          // the frames of window_ together
    ListKnowers listKnowers_;              // users out of the lobby who have seen its list
    std::vector<std::int32_t> toldUsers_;  // users with a toldOfPending to clear
};

// Shared, immutable frame for one message; large lists are split by the callers.
SharedFrame makeFrame(const ServerMessage& message);
// One room as a room list carries it: the JSON of one element of "rooms".
std::string roomListEntry(const RoomInfo& room);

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
