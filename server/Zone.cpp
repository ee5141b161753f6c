#include "server/Zone.h"

#include <algorithm>
#include <limits>

#include "gameserver/protocol/Frame.h"

namespace gameserver {
namespace {

std::string foldCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

SharedFrame makeFrame(const ServerMessage& message) {
    return std::make_shared<const std::string>(encodeFrame(message));
}

namespace {
std::size_t emptyListBytes() {
    static const std::size_t n = encode(ServerMessage{msg::RoomList{}}).size();
    return n;
}
}  // namespace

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
        roomsByName_[room->name] = room.get();
        roomsById_[room->id] = room.get();
        rooms_.push_back(std::move(room));
    }
}

void Zone::countChangedLocked(const Room& room) {
    if (std::find(countChanged_.begin(), countChanged_.end(), room.id) == countChanged_.end())
        countChanged_.push_back(room.id);
}

void Zone::flushUserCounts() {
    std::lock_guard lock(mutex_);
    if (countChanged_.empty()) return;
    msg::UserCountChange batch;
    for (std::int32_t id : countChanged_) {
        auto it = roomsById_.find(id);
        if (it == roomsById_.end()) continue;  // removed meanwhile; its removal was sent
        Room& room = *it->second;
        std::lock_guard roomLock(room.mutex);
        batch.counts.push_back({room.id, static_cast<std::int32_t>(room.members.size()), room.seq});
        if (batch.counts.size() == kCountsPerFrame) {
            broadcastZoneLocked(batch);
            batch.counts.clear();
        }
    }
    if (!batch.counts.empty()) broadcastZoneLocked(batch);
    countChanged_.clear();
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

void Zone::broadcastZoneLocked(const ServerMessage& message) {
    if (usersByKey_.empty()) return;
    auto frame = makeFrame(message);
    for (auto& [key, user] : usersByKey_) user->peer->deliver(frame);
}

void Zone::broadcastRoomLocked(const Room& room, const ServerMessage& message, const User* except) {
    auto frame = makeFrame(message);
    for (User* u : room.members)
        if (u != except) u->peer->deliver(frame);
}

Zone::LoginResult Zone::login(Peer& peer, std::int32_t userId, const std::string& requestedName) {
    std::lock_guard lock(mutex_);
    auto user = std::make_shared<User>();
    user->id = userId;
    user->name = uniqueNameLocked(sanitizeName(requestedName), userId);
    user->key = foldCase(user->name);
    user->peer = &peer;

    // The room list goes first, in parts, then the login reply; both enter the
    // queue before any later zone event because the lock is held.
    for (std::size_t i = 0; i < rooms_.size(); i += kRoomsPerListFrame) {
        msg::RoomList list;
        for (std::size_t k = i; k < std::min(rooms_.size(), i + kRoomsPerListFrame); ++k) {
            std::lock_guard roomLock(rooms_[k]->mutex);
            list.rooms.push_back(infoLocked(*rooms_[k], false));
        }
        peer.deliver(makeFrame(list));
    }
    if (rooms_.empty()) peer.deliver(makeFrame(msg::RoomList{}));
    peer.deliver(makeFrame(msg::LoginOk{{user->id, user->name, {}}, name_}));
    usersByKey_[user->key] = user;
    return {user, {}};
}

void Zone::logout(User& user) {
    std::lock_guard lock(mutex_);
    leaveRoomLocked(user);
    if (user.ownedRoom && user.ownedRoom->members.empty()) removeRoomLocked(*user.ownedRoom);
    if (user.ownedRoom) user.ownedRoom->owner = nullptr;
    user.ownedRoom = nullptr;
    usersByKey_.erase(user.key);
    user.peer = nullptr;
}

void Zone::leaveRoomLocked(User& user) {
    Room* room = user.room;
    if (!room) return;
    {
        std::lock_guard roomLock(room->mutex);
        room->members.erase(std::remove(room->members.begin(), room->members.end(), &user),
                            room->members.end());
        user.room = nullptr;
        ++room->seq;
        const msg::UserLeft left{room->id, room->seq, user.id};
        broadcastRoomLocked(*room, left);
        user.peer->deliver(makeFrame(left));
    }
    if (room->created && room->members.empty()) {
        removeRoomLocked(*room);
        return;
    }
    countChangedLocked(*room);
}

void Zone::removeRoomLocked(Room& room) {
    const std::int32_t id = room.id;
    if (room.owner) room.owner->ownedRoom = nullptr;
    roomsByName_.erase(room.name);
    roomsById_.erase(id);
    listBytes_ -= room.listBytes;
    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                [&](const auto& r) { return r.get() == &room; }),
                 rooms_.end());
    broadcastZoneLocked(msg::RoomRemoved{id});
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
    leaveRoomLocked(user);

    std::lock_guard roomLock(room.mutex);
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
    for (auto& u : rest) user.peer->deliver(makeFrame(msg::UserEntered{room.id, room.seq, u}));

    countChangedLocked(room);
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
    room->listBytes = listBytes;
    listBytes_ += listBytes;
    room->owner = &user;
    user.ownedRoom = room.get();
    roomsByName_[name] = room.get();
    roomsById_[room->id] = room.get();
    rooms_.push_back(std::move(room));
    RoomInfo info;
    {
        std::lock_guard roomLock(rooms_.back()->mutex);
        info = infoLocked(*rooms_.back(), false);
    }
    broadcastZoneLocked(msg::RoomAdded{info});
}

void Zone::setVariables(User& user, const VarList& vars) {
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

}  // namespace gameserver
