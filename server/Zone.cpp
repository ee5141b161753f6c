#include "server/Zone.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "gameserver/protocol/Frame.h"
#include "rules/record/Notation.h"

namespace gameserver {
namespace {

// A window past this is sent at once: rooms made and emptied in a burst, or a
// late flush, would otherwise gather a batch larger than a viewer's send
// queue, which cuts every viewer as a client that does not read.
constexpr std::size_t kMaxWindowBytes = 256 * 1024;

std::string foldCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::array<const char*, 5> kMoveVariables = {"turn", "fromcol", "fromrow", "colAt",
                                                       "rowAt"};

bool namesAMove(const VarList& vars) {
    for (const auto& [name, value] : vars)
        for (const char* m : kMoveVariables)
            if (name == m) return true;
    return false;
}

// The five values; a name the request leaves out counts as 0, as the
// clients send unused values.
MoveRequest moveOf(const VarList& vars) {
    MoveRequest r;
    for (const auto& [name, value] : vars) {
        if (name == "turn") r.code = value;
        if (name == "fromcol") r.fromCol = value;
        if (name == "fromrow") r.fromRow = value;
        if (name == "colAt") r.toCol = value;
        if (name == "rowAt") r.toRow = value;
    }
    return r;
}

// A connection that speaks the referee's messages gets them as they are; an
// older one gets the same news as a warning, which it logs and acts on in
// no way.
void tellReferee(Peer& peer, const ServerMessage& message, const std::string& oldText) {
    if (peer.protocolVersion() >= kRefereeProtocolVersion)
        peer.deliver(makeFrame(message));
    else
        peer.deliver(makeFrame(msg::Warning{oldText}));
}

std::int32_t millisecondsOf(std::chrono::steady_clock::duration d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return static_cast<std::int32_t>(std::clamp<long long>(ms, 0, 2147483647));
}

std::atomic<std::uint64_t> nextMatchId{1};

}  // namespace

SharedFrame makeFrame(const ServerMessage& message) {
    return std::make_shared<const std::string>(encodeFrame(message));
}

namespace {
// `{"rooms":[` and `],"t":"rooms"}`: a room list is these around its entries.
const std::string& emptyList() {
    static const std::string text = encode(ServerMessage{msg::RoomList{}});
    return text;
}
std::size_t listHeadBytes() {
    static const std::size_t n = emptyList().find("[]") + 1;
    return n;
}
std::size_t emptyListBytes() {
    return emptyList().size();
}
}  // namespace

std::string roomListEntry(const RoomInfo& room) {
    RoomInfo bare = room;
    bare.users.clear();
    const std::string list = encode(ServerMessage{msg::RoomList{{bare}}});
    return list.substr(listHeadBytes(), list.size() - emptyListBytes());
}

std::size_t roomListEntryBytes(std::int32_t id, const std::string& name, bool isGame,
                               std::int32_t maxUsers) {
    RoomInfo info;
    info.id = id;
    info.name = name;
    info.isGame = isGame;
    info.maxUsers = maxUsers;
    info.userCount = maxUsers;
    info.seq = std::numeric_limits<std::uint64_t>::max();
    return encode(ServerMessage{msg::RoomList{{info}}}).size() - emptyListBytes();
}

LoginReplySize loginReplySize(const std::string& zoneName, std::size_t rooms,
                              std::size_t entryBytes) {
    // Parts are `{"rooms":[e1,e2,...],"t":"rooms"}`: the empty list's bytes, the
    // entries, a comma between two entries. A zone without rooms still sends one.
    const std::size_t parts =
        std::max<std::size_t>(1, (rooms + kRoomsPerListFrame - 1) / kRoomsPerListFrame);
    const std::size_t commas = rooms > parts ? rooms - parts : 0;
    // The login frame at its longest: the largest id, a name of escaped characters.
    static const std::size_t loginBytes =
        kFrameHeaderSize +
        encode(ServerMessage{msg::LoginOk{
                   {std::numeric_limits<std::int32_t>::max(), std::string(kMaxNameBytes, '\\'), {}},
                   {}}})
            .size();
    LoginReplySize size;
    size.frames = parts + 1;
    size.bytes = parts * (kFrameHeaderSize + emptyListBytes()) + entryBytes + commas + loginBytes +
                 zoneName.size() * 6;  // the zone's name, each byte escaped at worst
    return size;
}

std::string loginReplyFault(const ZoneConfig& zone) {
    std::size_t entries = 0;
    for (std::size_t i = 0; i < zone.rooms.size(); ++i) {
        const RoomConfig& r = zone.rooms[i];
        entries +=
            roomListEntryBytes(static_cast<std::int32_t>(i + 1), r.name, r.isGame, r.maxUsers);
        if (loginReplySize(zone.name, i + 1, entries).fits()) continue;
        return std::to_string(zone.rooms.size()) +
               " rooms make a login reply larger than a connection's send queue can take (" +
               std::to_string(kMaxLoginReplyBytes) + " bytes and " +
               std::to_string(kMaxLoginReplyFrames) + " frames, half of the queue); " +
               std::to_string(i) + " rooms of these fit";
    }
    return {};
}

Zone::Zone(const ZoneConfig& config)
    : name_(config.name), userRoomMaxUsers_(config.userRoomMaxUsers) {
    for (const auto& rc : config.rooms) {
        auto room = std::make_unique<Room>();
        room->id = nextRoomId_++;
        room->name = rc.name;
        room->isGame = rc.isGame;
        room->maxUsers = rc.maxUsers;
        room->listBytes = roomListEntryBytes(room->id, room->name, room->isGame, room->maxUsers);
        listBytes_ += room->listBytes;
        room->listEntry = roomListEntry(infoLocked(*room, false));
        if (room->name == config.lobby) lobby_ = room.get();
        roomsByName_[room->name] = room.get();
        roomsById_[room->id] = room.get();
        rooms_.push_back(std::move(room));
    }
}

void Zone::countChangedLocked(Room& room) {
    if (room.countPending) return;
    room.countPending = true;
    countChanged_.push_back(room.id);
}

template <class F>
void Zone::forEachViewerLocked(F&& f) {
    if (lobby_) {
        for (User* u : lobby_->members) f(*u);
    } else {
        for (auto& [key, user] : usersByKey_) f(*user);
    }
}

void Zone::flushListChanges() {
    std::lock_guard lock(mutex_);
    flushLocked();
}

void Zone::flushLocked() {
    if (window_.empty() && countChanged_.empty()) return;
    // The counts as they stand now, of the rooms that still exist.
    std::string counts;
    msg::UserCountChange batch;
    auto endBatch = [&] {
        counts += encodeFrame(ServerMessage{batch});
        batch.counts.clear();
    };
    for (std::int32_t id : countChanged_) {
        auto it = roomsById_.find(id);
        if (it == roomsById_.end()) continue;  // removed meanwhile; the removal is sent
        Room& room = *it->second;
        room.countPending = false;
        std::lock_guard roomLock(room.mutex);
        batch.counts.push_back({room.id, static_cast<std::int32_t>(room.members.size()), room.seq});
        if (batch.counts.size() == kCountsPerFrame) endBatch();
    }
    if (!batch.counts.empty()) endBatch();
    countChanged_.clear();

    // Additions as the rooms stand now; a room that came and went keeps the
    // frame of its birth.
    std::size_t bytes = counts.size();
    for (auto& c : window_) {
        if (!c.removal) {
            auto it = roomsById_.find(c.room);
            if (it != roomsById_.end()) {
                Room& room = *it->second;
                room.addPending = false;
                std::lock_guard roomLock(room.mutex);
                c.frame = makeFrame(msg::RoomAdded{infoLocked(room, false)});
            }
        }
        bytes += c.frame->size();
    }
    // One buffer for every viewer; one that was told of some of these rooms
    // already (it created them, or its list showed them) gets its own.
    SharedFrame all;
    forEachViewerLocked([&](User& viewer) {
        if (viewer.toldOfPending.empty()) {
            if (!all && bytes > 0) {
                auto text = std::make_shared<std::string>();
                text->reserve(bytes);
                for (const auto& c : window_) *text += *c.frame;
                *text += counts;
                all = std::move(text);
            }
            if (all) viewer.peer->deliverLater(all);
            return;
        }
        const auto& told = viewer.toldOfPending;
        auto own = std::make_shared<std::string>();
        for (const auto& c : window_)
            if (c.removal || std::find(told.begin(), told.end(), c.room) == told.end())
                *own += *c.frame;
        *own += counts;
        if (!own->empty()) viewer.peer->deliverLater(own);
    });
    for (std::int32_t id : toldUsers_)
        if (auto u = usersById_.find(id); u != usersById_.end()) u->second->toldOfPending.clear();
    toldUsers_.clear();
    flushedVersion_ = listVersion_;

    std::vector<const ListChange*> removals;
    for (const auto& c : window_)
        if (c.removal) removals.push_back(&c);
    if (!removals.empty()) tellRemovalsLocked(removals);
    window_.clear();
    windowBytes_ = 0;
}

void Zone::flushIfLargeLocked() {
    if (windowBytes_ > kMaxWindowBytes) flushLocked();
}

void Zone::tellRemovalsLocked(const std::vector<const ListChange*>& unsorted) {
    // Users who left the lobby were told of the rooms added up to their key: as
    // the key grows along the index, the removals they need grow by a prefix.
    std::vector<const ListChange*> removals = unsorted;
    std::stable_sort(removals.begin(), removals.end(), [](const auto* a, const auto* b) {
        return a->addedVersion < b->addedVersion;
    });
    std::size_t told = 0;
    SharedFrame prefix;
    for (auto it = listKnowers_.lower_bound(removals.front()->addedVersion);
         it != listKnowers_.end(); ++it) {
        std::size_t n = told;
        while (n < removals.size() && removals[n]->addedVersion <= it->first) ++n;
        if (n != told) {
            auto text = std::make_shared<std::string>(prefix ? *prefix : std::string());
            for (std::size_t k = told; k < n; ++k) *text += *removals[k]->frame;
            prefix = std::move(text);
            told = n;
        }
        it->second->peer->deliverLater(prefix);
    }
    // Users who were in the room and are neither viewers nor told above.
    std::unordered_map<User*, std::string> visitors;
    for (const ListChange* r : removals)
        for (std::int32_t id : r->visitors) {
            auto u = usersById_.find(id);
            if (u == usersById_.end()) continue;
            User& user = *u->second;
            if (isViewerLocked(user)) continue;
            if (user.seenList && user.listSeenAt >= r->addedVersion) continue;
            visitors[&user] += *r->frame;
        }
    for (auto& [user, text] : visitors)
        user->peer->deliverLater(std::make_shared<const std::string>(std::move(text)));
}

void Zone::becomeKnowerLocked(User& user) {
    // What it was told: the list it got, then what the flushes brought while
    // it was there (and its own rooms, which it knows as their visitor).
    stopKnowingLocked(user);
    user.seenList = true;
    user.listSeenAt = std::max(flushedVersion_, user.listGivenAt);
    user.knowerEntry = listKnowers_.emplace(user.listSeenAt, &user);
}

void Zone::toldOfPendingLocked(User& user, std::int32_t room) {
    if (user.toldOfPending.empty()) toldUsers_.push_back(user.id);
    user.toldOfPending.push_back(room);
}

void Zone::stopKnowingLocked(User& user) {
    if (!user.seenList) return;
    listKnowers_.erase(user.knowerEntry);
    user.seenList = false;
}

void Zone::sendListLocked(User& user, bool presetOnly) {
    // In parts of kRoomsPerListFrame, each `{"rooms":[e1,e2,...],"t":"rooms"}`;
    // even an empty list is one part, which tells the client it is complete.
    Peer& peer = *user.peer;
    const std::string& empty = emptyList();
    const std::string_view head(empty.data(), listHeadBytes());
    const std::string_view tail(empty.data() + listHeadBytes(), empty.size() - listHeadBytes());
    std::string part(head);
    std::size_t inPart = 0;
    bool sent = false;
    auto endPart = [&] {
        part += tail;
        peer.deliver(std::make_shared<const std::string>(encodeFrame(part)));
        part.assign(head);
        inPart = 0;
        sent = true;
    };
    for (const auto& room : rooms_) {
        if (presetOnly && room->created) continue;
        if (room->addPending && std::find(user.toldOfPending.begin(), user.toldOfPending.end(),
                                          room->id) == user.toldOfPending.end())
            toldOfPendingLocked(user, room->id);
        if (inPart > 0) part += ',';
        part += room->listEntry;
        if (++inPart == kRoomsPerListFrame) endPart();
    }
    if (inPart > 0 || !sent) endPart();
}

std::size_t Zone::userCount() {
    std::lock_guard lock(mutex_);
    return usersByKey_.size();
}

RoomInfo Zone::infoLocked(const Room& room, bool withUsers) const {
    RoomInfo info;
    info.id = room.id;
    info.name = room.name;
    info.isGame = room.isGame;
    info.maxUsers = room.maxUsers;
    info.maxSpectators = 0;
    info.userCount = static_cast<std::int32_t>(room.members.size());
    info.seq = room.seq;
    if (withUsers) {
        for (User* u : room.members) {
            std::lock_guard vars(u->varsMutex);
            info.users.push_back({u->id, u->name, u->vars});
        }
    }
    return info;
}

std::string Zone::uniqueNameLocked(std::string name, std::int32_t userId) const {
    if (name.empty()) name = "Guest_" + std::to_string(userId);
    if (!usersByKey_.count(foldCase(name))) return name;
    for (int n = 2;; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        std::string candidate = truncateUtf8(name, kMaxNameBytes - suffix.size()) + suffix;
        if (!usersByKey_.count(foldCase(candidate))) return candidate;
    }
}

void Zone::broadcastRoomLocked(const Room& room, const ServerMessage& message, const User* except) {
    auto frame = makeFrame(message);
    // A lobby's events go to many who wait on none of them.
    const bool later = &room == lobby_;
    for (User* u : room.members) {
        if (u == except) continue;
        if (later)
            u->peer->deliverLater(frame);
        else
            u->peer->deliver(frame);
    }
}

Zone::LoginResult Zone::login(Peer& peer, std::int32_t userId, const std::string& requestedName,
                              const std::string& provenName) {
    std::lock_guard lock(mutex_);
    auto user = std::make_shared<User>();
    user->id = userId;
    user->name = uniqueNameLocked(sanitizeName(requestedName), userId);
    user->key = foldCase(user->name);
    if (!provenName.empty()) user->identity = foldCase(provenName);
    user->player = provenName.empty() ? user->name : provenName;
    user->peer = &peer;

    // The room list goes first, in parts, then the login reply; both enter the
    // queue before any later zone event because the lock is held. In a zone
    // with a lobby a login is not a viewer: it gets the rooms of the config
    // (their names do not change), for a client that shows them at once.
    sendListLocked(*user, lobby_ != nullptr);
    peer.deliver(makeFrame(msg::LoginOk{{user->id, user->name, {}}, name_}));
    usersByKey_[user->key] = user;
    usersById_[user->id] = user.get();
    return {user, {}};
}

void Zone::logout(User& user) {
    std::lock_guard lock(mutex_);
    leaveRoomLocked(user, true);
    stopKnowingLocked(user);
    if (user.ownedRoom && user.ownedRoom->members.empty()) removeRoomLocked(*user.ownedRoom);
    if (user.ownedRoom) user.ownedRoom->owner = nullptr;
    user.ownedRoom = nullptr;
    usersByKey_.erase(user.key);
    usersById_.erase(user.id);
    user.peer = nullptr;
    flushIfLargeLocked();
}

void Zone::leaveRoomLocked(User& user, bool loggingOut) {
    Room* room = user.room;
    if (!room) return;
    // A viewer that leaves hears everything up to its leave, and nothing after.
    const bool leavesList = room == lobby_ && !loggingOut;
    {
        std::lock_guard roomLock(room->mutex);
        room->members.erase(std::remove(room->members.begin(), room->members.end(), &user),
                            room->members.end());
        user.room = nullptr;
        ++room->seq;
        const msg::UserLeft left{room->id, room->seq, user.id};
        broadcastRoomLocked(*room, left);
        user.peer->deliver(makeFrame(left));
        room->listEntry = roomListEntry(infoLocked(*room, false));
        // A seat that leaves its game keeps it for the grace period.
        if (Match* match = room->match.get()) {
            const int seat = match->seatOf(user.id);
            const auto now = std::chrono::steady_clock::now();
            if (seat != 0 && match->seatAway(seat, now, referee_.grace))
                seatChangedLocked(*room, seat, false, now);
        }
    }
    if (leavesList) becomeKnowerLocked(user);
    if (room->created && room->members.empty()) {
        removeRoomLocked(*room);
        return;
    }
    countChangedLocked(*room);
}

void Zone::removeRoomLocked(Room& room) {
    const std::int32_t id = room.id;
    {
        // Nobody is left to wait for: the game ends now, and the seat that
        // went first loses it.
        std::lock_guard roomLock(room.mutex);
        if (room.match && !room.match->finished()) {
            room.match->abandonNow();
            finishMatchLocked(room);
        }
    }
    ++listVersion_;
    ListChange removal;
    removal.frame = makeFrame(msg::RoomRemoved{id});
    removal.removal = true;
    removal.addedVersion = room.addedVersion;
    removal.visitors = std::move(room.visitors);
    windowBytes_ += removal.frame->size();
    window_.push_back(std::move(removal));
    if (room.owner) room.owner->ownedRoom = nullptr;
    roomsByName_.erase(room.name);
    roomsById_.erase(id);
    listBytes_ -= room.listBytes;
    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                [&](const auto& r) { return r.get() == &room; }),
                 rooms_.end());
}

void Zone::join(User& user, const std::string& roomName) {
    std::lock_guard lock(mutex_);
    auto it = roomsByName_.find(roomName);
    if (it == roomsByName_.end()) {
        user.peer->deliver(makeFrame(msg::RoomJoinError{echoedName(roomName), "no such room"}));
        return;
    }
    Room& room = *it->second;
    if (user.room == &room) {
        user.peer->deliver(
            makeFrame(msg::RoomJoinError{echoedName(roomName), "already in the room"}));
        return;
    }
    if (static_cast<std::int32_t>(room.members.size()) >= room.maxUsers) {
        user.peer->deliver(makeFrame(msg::RoomJoinError{echoedName(roomName), "the room is full"}));
        return;
    }
    if (!mayJoinLocked(user, room)) {
        user.peer->deliver(makeFrame(
            msg::RoomJoinError{echoedName(roomName), "the room's game waits for its players"}));
        return;
    }
    leaveRoomLocked(user);
    if (&room == lobby_) {
        stopKnowingLocked(user);
        user.listGivenAt = listVersion_;
        sendListLocked(user, false);
    }
    if (room.created &&
        std::find(room.visitors.begin(), room.visitors.end(), user.id) == room.visitors.end())
        room.visitors.push_back(user.id);

    std::unique_lock roomLock(room.mutex);
    // A newcomer in a room whose game waits for an away seat takes that
    // seat's place: the game ends at once, lost by the seat that left, and a
    // new one begins with the newcomer. Left going, the newcomer would sit in
    // a game it has no seat in, and the seat could not come back to a full
    // room. The newcomer is not told of the old game's end.
    // A player who proves an away seat with its token is no newcomer: it
    // takes that seat back below.
    if (room.match && !room.match->finished() && room.match->seatOf(user.id) == 0 &&
        awaySeatOfLocked(user, room) == 0) {
        room.match->abandonNow();
        finishMatchLocked(room);
    }
    room.members.push_back(&user);
    user.room = &room;
    ++room.seq;
    UserInfo self{user.id, user.name, {}};
    {
        std::lock_guard vars(user.varsMutex);
        self.vars = user.vars;
    }
    broadcastRoomLocked(room, msg::UserEntered{room.id, room.seq, self}, &user);

    // The joiner gets the room with its user list; a room too big for one frame
    // sends the users that do not fit as entries of the same sequence number.
    RoomInfo info = infoLocked(room, true);
    std::vector<UserInfo> rest;
    std::string frame = encode(ServerMessage{msg::RoomJoined{info}});
    while (frame.size() > kMaxFramePayload && !info.users.empty()) {
        const std::size_t keep = info.users.size() / 2;
        rest.insert(rest.begin(), info.users.begin() + static_cast<std::ptrdiff_t>(keep),
                    info.users.end());
        info.users.resize(keep);
        frame = encode(ServerMessage{msg::RoomJoined{info}});
    }
    user.peer->deliver(std::make_shared<const std::string>(encodeFrame(frame)));
    // The rest share buffers: one queue entry per user would let a crowded
    // room (a lobby of thousands) fill the joiner's send queue and cut it.
    std::string pack;
    for (auto& u : rest) {
        std::string entered = encodeFrame(ServerMessage{msg::UserEntered{room.id, room.seq, u}});
        if (!pack.empty() && pack.size() + entered.size() > kMaxFramePayload)
            user.peer->deliver(std::make_shared<const std::string>(std::exchange(pack, {})));
        pack += entered;
    }
    if (!pack.empty()) user.peer->deliver(std::make_shared<const std::string>(std::move(pack)));

    room.listEntry = roomListEntry(infoLocked(room, false));
    countChangedLocked(room);
    if (!reseatLocked(user, room)) startMatchLocked(room);
    roomLock.unlock();
    flushIfLargeLocked();
}

void Zone::createRoom(User& user, const msg::CreateRoom& request) {
    std::lock_guard lock(mutex_);
    const std::string name = sanitizeName(request.name);
    auto refuse = [&](const char* why) {
        user.peer->deliver(makeFrame(msg::RoomCreateError{echoedName(request.name), why}));
    };
    if (userRoomMaxUsers_ <= 0) return refuse("rooms cannot be created in this zone");
    if (name.empty()) return refuse("the room needs a name");
    if (roomsByName_.count(name)) return refuse("a room of that name exists");
    if (request.maxUsers < 1 || request.maxUsers > userRoomMaxUsers_)
        return refuse("maximum users out of range");
    if (request.maxSpectators != 0) return refuse("rooms have no spectators");
    if (user.ownedRoom) return refuse("you already have a room");
    const std::size_t listBytes =
        roomListEntryBytes(nextRoomId_, name, request.isGame, request.maxUsers);
    if (!loginReplySize(name_, rooms_.size() + 1, listBytes_ + listBytes).fits())
        return refuse("the zone has too many rooms");

    auto room = std::make_unique<Room>();
    room->id = nextRoomId_++;
    room->name = name;
    room->isGame = request.isGame;
    room->maxUsers = request.maxUsers;
    room->created = true;
    room->refereed = referee_.codes && room->isGame && room->maxUsers == 2;
    room->listBytes = listBytes;
    listBytes_ += listBytes;
    room->owner = &user;
    room->addedVersion = ++listVersion_;
    room->visitors.push_back(user.id);
    user.ownedRoom = room.get();
    roomsByName_[name] = room.get();
    roomsById_[room->id] = room.get();
    rooms_.push_back(std::move(room));
    RoomInfo info;
    {
        std::lock_guard roomLock(rooms_.back()->mutex);
        info = infoLocked(*rooms_.back(), false);
    }
    rooms_.back()->listEntry = roomListEntry(info);
    // The creator is answered at once; the viewers hear of it with the window.
    rooms_.back()->addPending = true;
    ListChange added;
    added.frame = makeFrame(msg::RoomAdded{info});
    added.room = info.id;
    user.peer->deliver(added.frame);
    toldOfPendingLocked(user, info.id);
    // The room as the flush encodes it may be larger: count it full.
    windowBytes_ += kFrameHeaderSize + rooms_.back()->listBytes + 32;
    window_.push_back(std::move(added));
    flushIfLargeLocked();
}

void Zone::setVariables(User& user, const VarList& vars) {
    if (Room* room = user.room; room && room->refereed && namesAMove(vars)) {
        std::lock_guard roomLock(room->mutex);
        if (!refereeStepLocked(user, *room, vars)) return;
        ++room->seq;
        broadcastRoomLocked(*room, msg::UserVariablesUpdate{room->id, room->seq, user.id, vars},
                            &user);
        if (room->match && room->match->finished()) finishMatchLocked(*room);
        return;
    }
    {
        std::lock_guard lock(user.varsMutex);
        const VariablesCheck check = checkVariables(user.vars, vars);
        if (!check) {
            user.peer->deliver(makeFrame(msg::Warning{variablesFaultText(check.fault)}));
            return;
        }
        applyVariables(user.vars, vars);
    }
    // The sender is not told: its client applied the values when it sent them.
    if (Room* room = user.room) {
        std::lock_guard roomLock(room->mutex);
        ++room->seq;
        broadcastRoomLocked(*room, msg::UserVariablesUpdate{room->id, room->seq, user.id, vars},
                            &user);
    }
}

void Zone::publicMessage(User& user, const std::string& text) {
    Room* room = user.room;
    if (!room) {
        user.peer->deliver(makeFrame(msg::Warning{"public messages need a room"}));
        return;
    }
    const std::string cut = truncateUtf8(text, kMaxPublicMessageBytes);
    std::lock_guard roomLock(room->mutex);
    ++room->seq;
    broadcastRoomLocked(*room, msg::PublicMessage{room->id, room->seq, user.id, cut});
}

// --- the referee

void Zone::setReferee(const RefereeSettings& settings) {
    std::lock_guard lock(mutex_);
    referee_ = settings;
    for (auto& room : rooms_)
        room->refereed = referee_.codes && room->isGame && room->maxUsers == 2;
}

MatchKey Zone::keyOf(const Room& room) const {
    return MatchKey{name_, room.name, room.id, room.matchId};
}

// True when the step is accepted and its variables applied; a refusal goes
// to the sender alone and changes nothing.
bool Zone::refereeStepLocked(User& user, Room& room, const VarList& vars) {
    const MoveRequest request = moveOf(vars);
    auto refuse = [&](const std::string& why) {
        tellReferee(*user.peer, msg::StepRefused{room.id, request.code, why},
                    "step " + std::to_string(request.code) + " refused: " + why);
        return false;
    };
    {
        std::lock_guard varsLock(user.varsMutex);
        const VariablesCheck check = checkVariables(user.vars, vars);
        if (!check) {
            user.peer->deliver(makeFrame(msg::Warning{variablesFaultText(check.fault)}));
            return false;
        }
    }
    Match* match = room.match.get();
    if (!match) return refuse("the game has not started: it needs two players");
    const auto now = std::chrono::steady_clock::now();
    // A silent seat that speaks again is back before the sweep sees it.
    if (const int seat = match->seatOf(user.id); seat != 0 && match->seatBack(seat))
        seatChangedLocked(room, seat, true, now);
    const Match::Verdict verdict = match->play(user.id, request, now);
    if (!verdict.accepted) return refuse(verdict.reason);
    {
        std::lock_guard varsLock(user.varsMutex);
        applyVariables(user.vars, vars);
    }
    if (referee_.observer)
        referee_.observer->stepAccepted(keyOf(room), *match, match->seatOf(user.id), request);
    return true;
}

void Zone::startMatchLocked(Room& room) {
    if (!room.refereed || room.members.size() != 2) return;
    if (room.match && !room.match->finished()) return;
    User& white = *room.members[0];
    User& black = *room.members[1];
    room.match = std::make_unique<Match>(*referee_.codes, white.id, black.id,
                                         std::chrono::steady_clock::now(), referee_.turnLimit);
    room.matchId = nextMatchId.fetch_add(1);
    // A seat is its player's: the name a token proved, or the name it logged in with.
    room.seatKeys = {white.identity.empty() ? white.key : white.identity,
                     black.identity.empty() ? black.key : black.identity};
    if (referee_.observer)
        referee_.observer->matchStarted(keyOf(room), *room.match, white.player, black.player);
    const msg::MatchStart start{room.id, white.id, black.id, Board::PAWN_IS_WHITE};
    for (User* u : room.members)
        tellReferee(*u->peer, start,
                    std::string("game begins: you play ") + (u == &white ? "white" : "black"));
}

void Zone::finishMatchLocked(Room& room) {
    const Match& match = *room.match;
    if (referee_.observer) referee_.observer->matchFinished(keyOf(room), match);
    const std::string result = writeResult(match.result());
    const std::string reason(matchEndName(match.end()));
    const msg::MatchEnd end{room.id, match.result().winner, reason, result, match.recordText()};
    if (referee_.logResults)
        engine::Log::info("game " + std::to_string(room.matchId) + " over in " + name_ + "/" +
                          room.name + ": " + result + " (" + reason + ")");
    for (User* u : room.members)
        tellReferee(*u->peer, end, "game over: " + result + " (" + reason + ")");
}

void Zone::seatChangedLocked(Room& room, int seat, bool connected,
                             std::chrono::steady_clock::time_point now) {
    const Match& match = *room.match;
    const std::int32_t user = match.userOf(seat);
    const auto deadline = match.graceDeadline(seat);
    const std::int32_t graceMs = connected || !deadline ? 0 : millisecondsOf(*deadline - now);
    const msg::SeatStatus status{room.id, user, connected, graceMs};
    const std::string text = connected ? std::string("your opponent is back")
                                       : "your opponent is away: the game is yours in " +
                                             std::to_string((graceMs + 999) / 1000) +
                                             " s unless they come back";
    for (User* u : room.members)
        if (u->id != user) tellReferee(*u->peer, status, text);
}

void Zone::sweepMatches(std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (!referee_.codes) return;
    for (auto& r : rooms_) {
        Room& room = *r;
        if (!room.refereed) continue;
        std::lock_guard roomLock(room.mutex);
        Match* match = room.match.get();
        if (!match || match->finished()) continue;
        for (int seat = 1; seat <= 2; ++seat) {
            User* present = nullptr;
            for (User* u : room.members)
                if (u->id == match->userOf(seat)) present = u;
            const bool silent = !present || now - present->peer->lastHeard() > referee_.seatSilence;
            if (silent && match->seatAway(seat, now, referee_.grace))
                seatChangedLocked(room, seat, false, now);
            else if (!silent && match->seatBack(seat))
                seatChangedLocked(room, seat, true, now);
        }
        if (match->checkClocks(now)) finishMatchLocked(room);
    }
}

// --- seats that come back

bool Zone::mayJoinLocked(const User& user, const Room& room) const {
    // A game brought back by a restart keeps the room for its two players:
    // a newcomer there could leave one of them no place. (A seat away in a
    // game of this run is the referee's: its room stays open as before.)
    const Match* match = room.match.get();
    if (!room.refereed || !match || match->finished()) return true;
    bool waits = false;
    for (int seat = 1; seat <= 2; ++seat) {
        if (!user.identity.empty() && room.seatKeys[seat - 1] == user.identity) return true;
        waits = waits || match->userOf(seat) < 0;
    }
    return !waits;
}

int Zone::awaySeatOfLocked(const User& user, const Room& room) const {
    const Match* match = room.match.get();
    if (!match || match->finished() || user.identity.empty()) return 0;
    for (int seat = 1; seat <= 2; ++seat) {
        if (room.seatKeys[seat - 1] != user.identity) continue;
        const std::int32_t holder = match->userOf(seat);
        const bool present =
            std::any_of(room.members.begin(), room.members.end(),
                        [&](const User* u) { return u != &user && u->id == holder; });
        if (!present) return seat;
    }
    return 0;
}

bool Zone::reseatLocked(User& user, Room& room) {
    const int seat = awaySeatOfLocked(user, room);
    if (seat == 0) return false;
    Match* match = room.match.get();
    match->reseat(seat, user.id);
    match->seatBack(seat);
    seatChangedLocked(room, seat, true, std::chrono::steady_clock::now());
    const msg::MatchState state{room.id, match->userOf(1), match->userOf(2), match->toMove(),
                                match->recordText()};
    tellReferee(*user.peer, state,
                std::string("back in the game: you play ") + (seat == 1 ? "white" : "black"));
    return true;
}

std::optional<MatchKey> Zone::restoreMatch(const std::string& roomName,
                                           std::unique_ptr<Match> match,
                                           const std::string& whiteName,
                                           const std::string& blackName, std::string& error) {
    std::lock_guard lock(mutex_);
    auto it = roomsByName_.find(roomName);
    if (it == roomsByName_.end()) {
        error = "no room \"" + roomName + "\" in zone " + name_;
        return std::nullopt;
    }
    Room& room = *it->second;
    std::lock_guard roomLock(room.mutex);
    if (!room.refereed) {
        error = "room \"" + roomName + "\" of zone " + name_ + " is not refereed";
        return std::nullopt;
    }
    // The zone's clients now write their moves in other codes: the players'
    // requests would be read as other moves than they meant.
    if (!referee_.codes || match->codes() != *referee_.codes) {
        error = "zone " + name_ + " reads other move codes than the game was played with";
        return std::nullopt;
    }
    if ((room.match && !room.match->finished()) || !room.members.empty()) {
        error = "room \"" + roomName + "\" of zone " + name_ + " is in use";
        return std::nullopt;
    }
    const auto now = std::chrono::steady_clock::now();
    room.match = std::move(match);
    room.matchId = nextMatchId.fetch_add(1);
    room.seatKeys = {foldCase(whiteName), foldCase(blackName)};
    room.match->seatAway(1, now, referee_.grace);
    room.match->seatAway(2, now, referee_.grace);
    return keyOf(room);
}

}  // namespace gameserver
