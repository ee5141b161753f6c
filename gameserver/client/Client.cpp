#include "gameserver/client/Client.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "gameserver/protocol/Frame.h"

namespace gameserver {

namespace {
constexpr auto kConnectTimeout = std::chrono::seconds(10);

// What the network thread hands to the caller's thread.
struct Incoming {
    enum class Type { Message, ConnectFailed, Lost, Log } type;
    ServerMessage message{msg::Pong{}};
    std::string text;
    ClientLogLevel level = ClientLogLevel::Info;
};
}  // namespace

std::optional<std::int32_t> User::variable(const std::string& name) const {
    for (const auto& [k, v] : vars_)
        if (k == name) return v;
    return std::nullopt;
}

struct Client::Impl {
    explicit Impl(bool debugFlag) : debug(debugFlag), work(asio::make_work_guard(io)) {
        verbose = debugFlag;
        thread = std::thread([this] { io.run(); });
    }
    ~Impl() {
        asio::post(io, [this] {
            ++generation;
            closeSocket();
        });
        work.reset();
        io.stop();
        thread.join();
    }

    const bool debug;
    std::atomic<bool> verbose{false};  // debug flag of the client or of the connection settings

    // --- network thread
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
    // Shared with the handlers of its pending operations: closing it may leave
    // an operation (a connect that tries the next address, say) that still
    // touches the socket object before it completes as aborted.
    std::shared_ptr<asio::ip::tcp::socket> socket;
    asio::ip::tcp::resolver resolver{io};
    asio::steady_timer connectTimer{io};
    FrameDecoder decoder;
    std::array<char, 16 * 1024> readBuffer{};
    std::deque<std::string> out;
    bool writing = false;
    bool closeAfterFlush = false;
    std::uint64_t generation = 0;  // bumps when a connection ends; late callbacks are dropped
    std::string byeReason;
    // The connection's state and the number of the connect() it belongs to,
    // (attempt << 2) | state, changed only by compare-and-swap: the caller's
    // disconnect, the server's welcome and the end of the socket race for it,
    // and a welcome of an attempt the caller gave up cannot mark a later one
    // connected.
    enum : std::uint64_t { kIdle = 0, kConnecting = 1, kConnected = 2 };
    std::atomic<std::uint64_t> link{kIdle};
    std::uint64_t attempt = 0;  // network thread: the attempt being served
    static std::uint64_t stateOf(std::uint64_t v) { return v & 3; }
    static std::uint64_t attemptOf(std::uint64_t v) { return v >> 2; }
    bool connected() const { return stateOf(link.load()) == kConnected; }
    // Ends attempt `n` if it is still going; gives the state it ended in (kIdle: none).
    std::uint64_t leave(std::uint64_t n) {
        std::uint64_t cur = link.load();
        while (attemptOf(cur) == n && stateOf(cur) != kIdle)
            if (link.compare_exchange_weak(cur, n << 2 | kIdle)) return stateOf(cur);
        return kIdle;
    }

    // --- shared
    std::mutex queueMutex;
    std::vector<Incoming> queue;

    // --- caller's thread
    std::deque<Incoming> pending;  // taken from `queue`, not yet run
    ConfigData config;
    std::vector<RoomPtr> rooms;
    std::vector<RoomPtr> joined;
    UserPtr me;
    std::map<std::int32_t, UserPtr> knownUsers;
    bool loggedIn = false;
    bool receivingList = false;
    std::string zone;
    ListenerId nextListener = 1;
    std::map<EventKind, std::vector<std::pair<ListenerId, std::shared_ptr<EventHandler>>>> handlers;
    std::map<ClientLogLevel, std::vector<std::pair<ListenerId, std::shared_ptr<LogHandler>>>>
        logHandlers;

    void push(Incoming item) {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(item));
    }
    void log(ClientLogLevel level, std::string text) {
        push({Incoming::Type::Log, msg::Pong{}, std::move(text), level});
    }

    // Network thread.
    void closeSocket() {
        asio::error_code ec;
        resolver.cancel();
        connectTimer.cancel();
        if (socket) {
            socket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            socket->close(ec);
        }
        socket.reset();
        out.clear();
        writing = false;
        closeAfterFlush = false;
    }
    // The connection ended (or never started): one event, then silence.
    void end(std::uint64_t gen, const std::string& reason) {
        if (gen != generation) return;
        ++generation;
        const std::uint64_t was = leave(attempt);
        closeSocket();
        if (was == kIdle) return;  // the caller closed it and has been told already
        if (was == kConnected)
            push({Incoming::Type::Lost, msg::Pong{}, reason});
        else
            push({Incoming::Type::ConnectFailed, msg::Pong{}, reason});
    }

    void start(std::string host, int port, std::uint64_t attemptNumber) {
        attempt = attemptNumber;
        const std::uint64_t gen = generation;
        // A flush the last disconnect() left running is abandoned: its frames
        // must not go out on the new connection.
        closeSocket();
        byeReason.clear();
        decoder = FrameDecoder();
        socket = std::make_shared<asio::ip::tcp::socket>(io);
        connectTimer.expires_after(kConnectTimeout);
        connectTimer.async_wait([this, gen](const asio::error_code& ec) {
            if (!ec && !connected()) end(gen, "connection timed out");
        });
        resolver.async_resolve(
            host, std::to_string(port),
            [this, gen](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                if (gen != generation) return;
                if (ec) return end(gen, "cannot resolve the host: " + ec.message());
                asio::async_connect(
                    *socket, results,
                    [this, gen, sock = socket](const asio::error_code& e, const auto&) {
                        if (gen != generation) return;
                        if (e) return end(gen, "cannot connect: " + e.message());
                        asio::error_code ignored;
                        sock->set_option(asio::ip::tcp::no_delay(true), ignored);
                        write(encodeFrame(ClientMessage{msg::Hello{}}));
                        read(gen);
                    });
            });
    }

    void read(std::uint64_t gen) {
        socket->async_read_some(asio::buffer(readBuffer), [this, gen, sock = socket](
                                                              const asio::error_code& ec,
                                                              std::size_t n) {
            if (gen != generation) return;
            if (ec) return end(gen, byeReason.empty() ? "unknown" : byeReason);
            decoder.feed(readBuffer.data(), n);
            std::string payload;
            for (;;) {
                const auto status = decoder.next(payload);
                if (status == FrameDecoder::Status::NeedMore) break;
                if (status == FrameDecoder::Status::TooLarge) {
                    log(ClientLogLevel::Error, "server frame over the size limit");
                    return end(gen, "protocol error");
                }
                auto decoded = decodeServerMessage(payload);
                if (!decoded.ok()) {
                    log(ClientLogLevel::Error, "bad frame from the server: " + decoded.error());
                    return end(gen, "protocol error");
                }
                if (const auto* bye = std::get_if<msg::Bye>(&decoded.value())) {
                    byeReason = bye->reason;
                    continue;
                }
                if (std::holds_alternative<msg::Welcome>(decoded.value())) {
                    std::uint64_t expected = attempt << 2 | kConnecting;
                    if (!link.compare_exchange_strong(expected, attempt << 2 | kConnected) &&
                        expected != (attempt << 2 | kConnected))
                        return;  // the caller closed this attempt meanwhile
                    connectTimer.cancel();
                }
                if (verbose)
                    log(ClientLogLevel::Info, "received " + std::string(typeName(decoded.value())));
                push({Incoming::Type::Message,
                      std::move(decoded.value()),
                      {},
                      ClientLogLevel::Info});
            }
            decoder.releaseIdleMemory();
            read(gen);
        });
    }

    void write(std::string frame) {
        if (!socket) return;
        out.push_back(std::move(frame));
        if (!writing) writeNext();
    }
    void writeNext() {
        if (out.empty()) {
            writing = false;
            if (closeAfterFlush) closeSocket();
            return;
        }
        writing = true;
        const std::uint64_t gen = generation;
        asio::async_write(*socket, asio::buffer(out.front()),
                          [this, gen, sock = socket](const asio::error_code& ec, std::size_t) {
                              if (gen != generation && !closeAfterFlush) return;
                              if (ec) {
                                  if (gen == generation) end(gen, "unknown");
                                  return;
                              }
                              if (!out.empty()) out.pop_front();
                              writeNext();
                          });
    }

    // Caller's thread. The state flips at once, so isConnected() is false and
    // requests are refused from here on; the socket closes on the network thread.
    void closeByUser(bool flush) {
        // Only the caller's thread starts attempts, so the number read here is current.
        const std::uint64_t was = leave(attemptOf(link.load()));
        if (was == kIdle) return;
        const bool wasConnected = was == kConnected;
        asio::post(io, [this, flush, wasConnected] {
            // From here on nothing of the old connection reaches the queue, so
            // the event below is its last.
            ++generation;
            if (flush && writing && socket)
                closeAfterFlush = true;
            else
                closeSocket();
            push({wasConnected ? Incoming::Type::Lost : Incoming::Type::ConnectFailed, msg::Pong{},
                  "manual"});
        });
    }

    void send(const ClientMessage& message) {
        const std::string name(typeName(message));
        if (!connected()) {
            dispatchLog(ClientLogLevel::Warning, "not connected: " + name + " request dropped");
            return;
        }
        std::string payload = encode(message);
        if (payload.size() > kMaxFramePayload) {
            // The server would close the connection over it: refused here instead.
            dispatchLog(ClientLogLevel::Error, name + " request too large for one frame (" +
                                                   std::to_string(payload.size()) +
                                                   " bytes): dropped");
            return;
        }
        if (verbose) dispatchLog(ClientLogLevel::Info, "sending " + name);
        asio::post(io, [this, frame = encodeFrame(payload)]() mutable {
            if (connected()) write(std::move(frame));
        });
    }

    void dispatchLog(ClientLogLevel level, const std::string& text) {
        auto it = logHandlers.find(level);
        if (it == logHandlers.end()) return;
        auto snapshot = it->second;
        for (auto& [id, h] : snapshot) (*h)(text);
    }
    void dispatch(const ClientEvent& event) {
        auto it = handlers.find(event.kind());
        if (it == handlers.end()) return;
        auto snapshot = it->second;
        for (auto& [id, h] : snapshot) (*h)(event);
    }

    RoomPtr roomById(std::int32_t id) const {
        for (const auto& r : rooms)
            if (r->id_ == id) return r;
        return nullptr;
    }
    UserPtr userFrom(const UserInfo& info) {
        UserPtr& u = knownUsers[info.id];
        if (!u) {
            u = std::make_shared<User>();
            u->id_ = info.id;
        }
        u->name_ = info.name;
        u->vars_ = info.vars;
        return u;
    }
    void setRoom(Room& room, const RoomInfo& info) {
        room.id_ = info.id;
        room.name_ = info.name;
        room.isGame_ = info.isGame;
        room.maxUsers_ = info.maxUsers;
        room.maxSpectators_ = info.maxSpectators;
        room.userCount_ = info.userCount;
        room.seq_ = info.seq;
    }
    RoomPtr addRoom(const RoomInfo& info) {
        RoomPtr room = roomById(info.id);
        if (!room) {
            room = std::make_shared<Room>();
            rooms.push_back(room);
        }
        setRoom(*room, info);
        return room;
    }
    // A user stays known while it is the own user or in a joined room.
    void forgetIfUnseen(const UserPtr& user) {
        if (!user || user == me) return;
        for (const auto& r : joined)
            for (const auto& u : r->users_)
                if (u == user) return;
        knownUsers.erase(user->id_);
    }
    void resetState() {
        rooms.clear();
        joined.clear();
        knownUsers.clear();
        me.reset();
        loggedIn = false;
        receivingList = false;
        zone.clear();
    }

    void apply(const ServerMessage& message);
};

void Client::Impl::apply(const ServerMessage& message) {
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::Welcome>) {
                dispatch(ClientEvent(EventKind::Connection).set("success", true));
            } else if constexpr (std::is_same_v<T, msg::RoomList>) {
                if (!receivingList) {
                    rooms.clear();
                    joined.clear();
                    receivingList = true;
                }
                for (const auto& info : m.rooms) addRoom(info);
            } else if constexpr (std::is_same_v<T, msg::LoginOk>) {
                receivingList = false;
                loggedIn = true;
                zone = m.zone;
                me = userFrom(m.user);
                me->isItMe_ = true;
                dispatch(ClientEvent(EventKind::Login).set("user", me).set("zone", m.zone));
            } else if constexpr (std::is_same_v<T, msg::LoginError>) {
                dispatch(ClientEvent(EventKind::LoginError).set("errorMessage", m.message));
            } else if constexpr (std::is_same_v<T, msg::LogoutOk>) {
                resetState();
                dispatch(ClientEvent(EventKind::Logout));
            } else if constexpr (std::is_same_v<T, msg::RoomAdded>) {
                dispatch(ClientEvent(EventKind::RoomAdded).set("room", addRoom(m.room)));
            } else if constexpr (std::is_same_v<T, msg::RoomRemoved>) {
                RoomPtr room = roomById(m.room);
                if (!room) return;
                rooms.erase(std::remove(rooms.begin(), rooms.end(), room), rooms.end());
                joined.erase(std::remove(joined.begin(), joined.end(), room), joined.end());
                room->joined_ = false;
                dispatch(ClientEvent(EventKind::RoomRemoved).set("room", room));
            } else if constexpr (std::is_same_v<T, msg::UserCountChange>) {
                for (const auto& c : m.counts) {
                    RoomPtr room = roomById(c.room);
                    if (!room) continue;
                    room->userCount_ = c.userCount;
                    room->seq_ = std::max(room->seq_, c.seq);
                    dispatch(ClientEvent(EventKind::UserCountChange)
                                 .set("room", room)
                                 .set("uCount", static_cast<int>(c.userCount)));
                }
            } else if constexpr (std::is_same_v<T, msg::RoomJoined>) {
                RoomPtr room = addRoom(m.room);
                room->users_.clear();
                for (const auto& u : m.room.users) room->users_.push_back(userFrom(u));
                if (me &&
                    std::find(room->users_.begin(), room->users_.end(), me) == room->users_.end())
                    room->users_.push_back(me);
                room->joined_ = true;
                joined.erase(std::remove(joined.begin(), joined.end(), room), joined.end());
                joined.insert(joined.begin(), room);
                dispatch(ClientEvent(EventKind::RoomJoin).set("room", room));
            } else if constexpr (std::is_same_v<T, msg::RoomJoinError>) {
                dispatch(ClientEvent(EventKind::RoomJoinError)
                             .set("errorMessage", m.message)
                             .set("roomName", m.room));
            } else if constexpr (std::is_same_v<T, msg::RoomCreateError>) {
                dispatch(ClientEvent(EventKind::RoomCreationError)
                             .set("errorMessage", m.message)
                             .set("roomName", m.room));
            } else if constexpr (std::is_same_v<T, msg::UserEntered>) {
                RoomPtr room = roomById(m.room);
                if (!room) return;
                UserPtr user = userFrom(m.user);
                if (std::find(room->users_.begin(), room->users_.end(), user) == room->users_.end())
                    room->users_.push_back(user);
                room->userCount_ = std::max<std::int32_t>(
                    room->userCount_, static_cast<std::int32_t>(room->users_.size()));
                room->seq_ = std::max(room->seq_, m.seq);
                dispatch(ClientEvent(EventKind::UserEnterRoom).set("room", room).set("user", user));
            } else if constexpr (std::is_same_v<T, msg::UserLeft>) {
                RoomPtr room = roomById(m.room);
                if (!room) return;
                room->seq_ = std::max(room->seq_, m.seq);
                UserPtr user;
                auto it = knownUsers.find(m.user);
                if (it != knownUsers.end()) user = it->second;
                if (user && user == me) {
                    room->users_.clear();
                    room->joined_ = false;
                    joined.erase(std::remove(joined.begin(), joined.end(), room), joined.end());
                    if (room->userCount_ > 0) --room->userCount_;
                    // The others of that room are no longer seen.
                    std::vector<UserPtr> others;
                    for (auto& [id, u] : knownUsers) others.push_back(u);
                    for (auto& u : others) forgetIfUnseen(u);
                } else {
                    auto& list = room->users_;
                    const auto before = list.size();
                    list.erase(std::remove_if(list.begin(), list.end(),
                                              [&](const UserPtr& u) { return u->id_ == m.user; }),
                               list.end());
                    if (list.size() != before && room->userCount_ > 0) --room->userCount_;
                    forgetIfUnseen(user);
                }
                dispatch(ClientEvent(EventKind::UserExitRoom).set("room", room).set("user", user));
            } else if constexpr (std::is_same_v<T, msg::UserVariablesUpdate>) {
                auto it = knownUsers.find(m.user);
                if (it == knownUsers.end()) {
                    dispatchLog(ClientLogLevel::Warning,
                                "variables of unknown user " + std::to_string(m.user));
                    return;
                }
                UserPtr user = it->second;
                std::vector<std::string> names;
                for (const auto& [k, v] : m.vars) {
                    auto var = std::find_if(user->vars_.begin(), user->vars_.end(),
                                            [&](const auto& e) { return e.first == k; });
                    if (var != user->vars_.end())
                        var->second = v;
                    else
                        user->vars_.emplace_back(k, v);
                    if (std::find(names.begin(), names.end(), k) == names.end()) names.push_back(k);
                }
                if (RoomPtr room = roomById(m.room)) room->seq_ = std::max(room->seq_, m.seq);
                dispatch(ClientEvent(EventKind::UserVariablesUpdate)
                             .set("user", user)
                             .set("changedVars", names));
            } else if constexpr (std::is_same_v<T, msg::PublicMessage>) {
                UserPtr sender;
                auto it = knownUsers.find(m.sender);
                if (it != knownUsers.end()) sender = it->second;
                RoomPtr room = roomById(m.room);
                if (room) room->seq_ = std::max(room->seq_, m.seq);
                dispatch(ClientEvent(EventKind::PublicMessage)
                             .set("sender", sender)
                             .set("message", m.text)
                             .set("room", room));
            } else if constexpr (std::is_same_v<T, msg::Warning>) {
                dispatchLog(ClientLogLevel::Warning, "server: " + m.message);
            }
        },
        message);
}

Client::Client(bool debug) : impl_(std::make_unique<Impl>(debug)) {}
Client::~Client() = default;

void Client::connect(const ConfigData& config) {
    std::uint64_t cur = impl_->link.load();
    std::uint64_t next = 0;
    do {
        if (Impl::stateOf(cur) != Impl::kIdle) {
            impl_->dispatchLog(ClientLogLevel::Warning, "already connected or connecting");
            return;
        }
        next = (Impl::attemptOf(cur) + 1) << 2 | Impl::kConnecting;
    } while (!impl_->link.compare_exchange_weak(cur, next));
    impl_->config = config;
    impl_->resetState();
    impl_->verbose = impl_->debug || config.debug;
    if (impl_->verbose)
        impl_->dispatchLog(ClientLogLevel::Info,
                           "connecting to " + config.host + ":" + std::to_string(config.port));
    asio::post(impl_->io, [impl = impl_.get(), host = config.host, port = config.port,
                           n = Impl::attemptOf(next)] { impl->start(host, port, n); });
}

void Client::connect(const std::string& host, int port) {
    ConfigData config = impl_->config;
    config.host = host;
    config.port = port;
    connect(config);
}

bool Client::isConnected() const {
    return impl_->connected();
}

void Client::disconnect() {
    impl_->closeByUser(true);
}
void Client::killConnection() {
    impl_->closeByUser(false);
}

void Client::login(const std::string& userName) {
    impl_->send(msg::Login{userName, "", impl_->config.zone});
}
void Client::login(const std::string& userName, const std::string& password,
                   const std::string& zone) {
    impl_->send(msg::Login{userName, password, zone});
}
void Client::logout() {
    impl_->send(msg::Logout{});
}
void Client::joinRoom(const std::string& roomName) {
    impl_->send(msg::JoinRoom{roomName});
}
void Client::createRoom(const RoomSettings& s) {
    impl_->send(msg::CreateRoom{s.name, s.isGame, s.maxUsers, s.maxSpectators});
}
void Client::setUserVariables(const VarList& variables) {
    // Checked as the server checks them, so the own user only takes values the
    // server keeps (the server does not echo them back).
    UserPtr me = impl_->me;
    std::size_t total = me ? me->vars_.size() : 0;
    for (const auto& [name, value] : variables) {
        bool validName = !name.empty() && name.size() <= kMaxVarNameBytes;
        for (unsigned char c : name) validName = validName && c >= 0x20 && c != 0x7f;
        if (!validName) {
            impl_->dispatchLog(ClientLogLevel::Warning, "bad user variable name \"" + name + "\"");
            return;
        }
        if (me && !me->variable(name)) ++total;
    }
    if (total > kMaxVarsPerUser || variables.size() > kMaxVarsPerUser) {
        impl_->dispatchLog(ClientLogLevel::Warning, "at most 32 user variables");
        return;
    }
    if (!impl_->connected()) {
        impl_->dispatchLog(ClientLogLevel::Warning, "not connected: setVars request dropped");
        return;
    }
    if (me) {
        for (const auto& [name, value] : variables) {
            auto it = std::find_if(me->vars_.begin(), me->vars_.end(),
                                   [&](const auto& e) { return e.first == name; });
            if (it != me->vars_.end())
                it->second = value;
            else
                me->vars_.emplace_back(name, value);
        }
    }
    impl_->send(msg::SetUserVariables{variables});
}
void Client::sendPublicMessage(const std::string& text) {
    // The server keeps the first kMaxPublicMessageBytes; cutting here as well
    // (on a character boundary, as it does) keeps a long text within a frame.
    std::string cut = text;
    if (cut.size() > kMaxPublicMessageBytes) {
        std::size_t n = kMaxPublicMessageBytes;
        while (n > 0 && (static_cast<unsigned char>(cut[n]) & 0xC0) == 0x80) --n;
        cut.resize(n);
    }
    impl_->send(msg::SendPublicMessage{std::move(cut)});
}

void Client::sendKeepAlive() {
    impl_->send(msg::Ping{});
}

void Client::processEvents() {
    // Items wait in `pending` until they are run, so a handler that calls
    // processEvents() itself continues the same sequence: it runs what this
    // call took first and what arrived since after it, never out of order.
    {
        std::lock_guard lock(impl_->queueMutex);
        for (auto& item : impl_->queue) impl_->pending.push_back(std::move(item));
        impl_->queue.clear();
    }
    while (!impl_->pending.empty()) {
        Incoming item = std::move(impl_->pending.front());
        impl_->pending.pop_front();
        switch (item.type) {
            case Incoming::Type::Message:
                impl_->apply(item.message);
                break;
            case Incoming::Type::Log:
                impl_->dispatchLog(item.level, item.text);
                break;
            case Incoming::Type::ConnectFailed:
                impl_->resetState();
                impl_->dispatchLog(ClientLogLevel::Error, "connection failed: " + item.text);
                impl_->dispatch(ClientEvent(EventKind::Connection)
                                    .set("success", false)
                                    .set("error", item.text));
                break;
            case Incoming::Type::Lost:
                impl_->resetState();
                impl_->dispatch(ClientEvent(EventKind::ConnectionLost).set("reason", item.text));
                break;
        }
    }
}

ListenerId Client::addEventListener(EventKind kind, EventHandler handler) {
    const ListenerId id = impl_->nextListener++;
    impl_->handlers[kind].emplace_back(id, std::make_shared<EventHandler>(std::move(handler)));
    return id;
}
void Client::removeEventListener(EventKind kind, ListenerId id) {
    auto& list = impl_->handlers[kind];
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first == id; }),
               list.end());
}
void Client::removeEventListeners(EventKind kind) {
    impl_->handlers.erase(kind);
}
void Client::removeAllEventListeners() {
    impl_->handlers.clear();
    impl_->logHandlers.clear();
}
ListenerId Client::addLogListener(ClientLogLevel level, LogHandler handler) {
    const ListenerId id = impl_->nextListener++;
    impl_->logHandlers[level].emplace_back(id, std::make_shared<LogHandler>(std::move(handler)));
    return id;
}
void Client::removeLogListener(ClientLogLevel level, ListenerId id) {
    auto& list = impl_->logHandlers[level];
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first == id; }),
               list.end());
}

const std::vector<RoomPtr>& Client::roomList() const {
    return impl_->rooms;
}
RoomPtr Client::getRoomByName(const std::string& name) const {
    for (const auto& r : impl_->rooms)
        if (r->name() == name) return r;
    return nullptr;
}
std::vector<RoomPtr> Client::joinedRooms() const {
    return impl_->joined;
}
UserPtr Client::mySelf() const {
    return impl_->me;
}
std::vector<UserPtr> Client::users() const {
    std::vector<UserPtr> out;
    for (const auto& [id, u] : impl_->knownUsers) out.push_back(u);
    return out;
}
std::size_t Client::userCount() const {
    return impl_->knownUsers.size();
}
bool Client::isLoggedIn() const {
    return impl_->loggedIn;
}
const std::string& Client::currentZone() const {
    return impl_->zone;
}
bool Client::debug() const {
    return impl_->debug;
}

}  // namespace gameserver
