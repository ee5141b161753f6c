/*
 * Keeps a connection to a game server on a network thread of its own and a model of its rooms and
 * users on the caller's thread. Bytes read from the socket become frames, then messages in a
 * locked queue; processEvents() takes them out, updates the model and raises the events. Requests
 * go the other way: they are checked and encoded on the caller's thread, then posted to the
 * network thread, which writes them one by one. The two sides agree on the connection's state
 * through one atomic word. The caller has to run processEvents() regularly, or nothing received
 * becomes visible.
 */
#include "gameserver/client/Client.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "gameserver/protocol/Frame.h"
#include "gameserver/protocol/Limits.h"
#include "gameserver/protocol/Text.h"

namespace gameserver {

namespace {

// What the network thread hands to the caller's thread.
struct Incoming {
    // Decides which fields count: Message uses `message`, Log uses `text` and `level`, and
    // ConnectFailed and Lost carry their reason in `text`. The other items hold a Pong in
    // `message` as a filler.
    enum class Type { Message, ConnectFailed, Lost, Log } type;
    ServerMessage message{msg::Pong{}};
    std::string text;
    ClientLogLevel level = ClientLogLevel::Info;
};
}  // namespace

// Scans the list in order and gives a copy of the value, so a missing name (nullopt) stays
// distinct from a variable that is 0.
std::optional<std::int32_t> User::variable(const std::string& name) const {
    for (const auto& [k, v] : vars_)
        if (k == name) return v;
    return std::nullopt;
}

// Members are grouped by the thread that may touch them. The two threads meet in `link`,
// `verbose`, the queue and notifier under queueMutex, and asio::post() to `io`; a new member needs
// a place in one of these groups.
struct Client::Impl {
    // The work guard keeps io.run() from returning while no operation is pending, as is the case
    // before the first connect().
    explicit Impl(bool debugFlag) : debug(debugFlag), work(asio::make_work_guard(io)) {
        verbose = debugFlag;
        // Started in the body and not in the initialiser list: by now the members declared after
        // `thread`, such as the timers and the decoder, are constructed too.
        thread = std::thread([this] { io.run(); });
    }
    ~Impl() {
        asio::post(io, [this] {
            ++generation;
            closeSocket();
        });
        work.reset();
        io.stop();
        // The handlers use the members of this object, so the thread has to be finished before
        // those are destroyed.
        thread.join();
    }

    const bool debug;
    // Atomic because connect() sets it on the caller's thread while read() tests it on the network
    // thread.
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
    asio::steady_timer keepAliveTimer{io};
    std::chrono::steady_clock::duration keepAliveInterval{};  // zero: none
    // Holds the unfinished part of a frame between two reads, so it belongs to one connection and
    // start() replaces it.
    FrameDecoder decoder;
    std::array<char, 16 * 1024> readBuffer{};
    // The front frame is the one being written. asio::buffer() only refers to its bytes, and
    // push_back() on a deque leaves the existing strings where they are.
    std::deque<std::string> out;
    bool writing = false;
    // Set when the caller disconnects during a write: the write handler then goes on although the
    // generation has changed, and writeNext() closes the socket once `out` is empty.
    bool closeAfterFlush = false;
    std::uint64_t generation = 0;  // bumps when a connection ends; late callbacks are dropped
    // The reason from the server's Bye, kept until the socket ends and then reported with the
    // loss.
    std::string byeReason;
    // The connection's state and the number of the connect() it belongs to,
    // (attempt << 2) | state, changed only by compare-and-swap: the caller's
    // disconnect, the server's welcome and the end of the socket race for it,
    // and a welcome of an attempt the caller gave up cannot mark a later one
    // connected.
    enum : std::uint64_t { kIdle = 0, kConnecting = 1, kConnected = 2 };
    // For attempt 3 the word is 3 << 2 | 1 = 13 while connecting, 14 when connected and 12 once it
    // has ended. The number stays in the idle word, so connect() can count on from it.
    std::atomic<std::uint64_t> link{kIdle};
    std::uint64_t attempt = 0;  // network thread: the attempt being served
    // The low two bits: 14 & 3 = 2, connected. attemptOf() gives the rest: 14 >> 2 = 3.
    static std::uint64_t stateOf(std::uint64_t v) { return v & 3; }
    static std::uint64_t attemptOf(std::uint64_t v) { return v >> 2; }
    bool connected() const { return stateOf(link.load()) == kConnected; }
    // Ends attempt `n` if it is still going; gives the state it ended in (kIdle: none).
    std::uint64_t leave(std::uint64_t n) {
        // A failed exchange reloads `cur`, so the loop looks again at what the other thread wrote
        // and stops if the attempt is over or a later one has begun. Of several calls for one
        // attempt a single one gets its state: with 14 stored, the first leave(3) stores 12 and
        // gives kConnected, the next gives kIdle. That is what keeps the closing event from being
        // sent twice.
        std::uint64_t cur = link.load();
        while (attemptOf(cur) == n && stateOf(cur) != kIdle)
            if (link.compare_exchange_weak(cur, n << 2 | kIdle)) return stateOf(cur);
        return kIdle;
    }

    // --- shared
    std::mutex queueMutex;
    std::function<void()> incomingNotifier;  // under queueMutex
    std::vector<Incoming> queue;

    // --- caller's thread
    std::deque<Incoming> pending;  // taken from `queue`, not yet run
    ConfigData config;
    std::vector<RoomPtr> rooms;
    std::vector<RoomPtr> joined;
    UserPtr me;
    std::map<std::int32_t, UserPtr> knownUsers;
    bool loggedIn = false;
    // True from the first part of a room list until LoginOk, so that later parts add to the list
    // instead of replacing it.
    bool receivingList = false;
    std::string zone;

    // Raised only here, on the caller's thread.
    engine::OwnedEvent<Impl, const ConnectionEvent&> connection;
    engine::OwnedEvent<Impl, const ConnectionLostEvent&> connectionLost;
    engine::OwnedEvent<Impl, const LoginEvent&> login;
    engine::OwnedEvent<Impl, const LoginErrorEvent&> loginError;
    engine::OwnedEvent<Impl, const LogoutEvent&> logout;
    engine::OwnedEvent<Impl, const RoomAddedEvent&> roomAdded;
    engine::OwnedEvent<Impl, const RoomRemovedEvent&> roomRemoved;
    engine::OwnedEvent<Impl, const RoomJoinEvent&> roomJoin;
    engine::OwnedEvent<Impl, const RoomJoinErrorEvent&> roomJoinError;
    engine::OwnedEvent<Impl, const RoomCreationErrorEvent&> roomCreationError;
    engine::OwnedEvent<Impl, const UserEnterRoomEvent&> userEnterRoom;
    engine::OwnedEvent<Impl, const UserExitRoomEvent&> userExitRoom;
    engine::OwnedEvent<Impl, const UserCountChangeEvent&> userCountChange;
    engine::OwnedEvent<Impl, const UserVariablesUpdateEvent&> userVariablesUpdate;
    engine::OwnedEvent<Impl, const PublicMessageEvent&> publicMessage;
    std::array<engine::OwnedEvent<Impl, const std::string&>, 3> logEvents;

    // Called on the network thread, and so is the notifier. It is copied under the lock but run
    // after the lock is released, since a notifier that calls queuedCount() would otherwise wait
    // for a mutex its own thread holds.
    void push(Incoming item) {
        std::function<void()> notify;
        {
            std::lock_guard lock(queueMutex);
            queue.push_back(std::move(item));
            notify = incomingNotifier;
        }
        if (notify) notify();
    }
    // For the network thread: the line takes its place in the queue among the messages. Code on
    // the caller's thread uses dispatchLog(), which raises the event at once.
    void log(ClientLogLevel level, std::string text) {
        push({Incoming::Type::Log, msg::Pong{}, std::move(text), level});
    }

    // Network thread.
    void closeSocket() {
        // Errors are ignored, as shutting down a socket that never connected fails as a matter of
        // course. Cancelling does not recall a handler that is already due, which may still arrive
        // without an error. Callers that end a connection therefore bump `generation` first, and
        // the handlers compare it.
        asio::error_code ec;
        resolver.cancel();
        connectTimer.cancel();
        keepAliveTimer.cancel();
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
        // A connection can fail in several handlers, for example in a read and a write at once.
        // The first one here bumps the generation, so the second finds its `gen` out of date and
        // reports nothing.
        if (gen != generation) return;
        ++generation;
        // The state the attempt ended in picks the event: Lost if the server had welcomed it,
        // ConnectFailed if not. kIdle means closeByUser() came first, and its posted handler sends
        // the event.
        const std::uint64_t was = leave(attempt);
        closeSocket();
        if (was == kIdle) return;  // the caller closed it and has been told already
        if (was == kConnected)
            push({Incoming::Type::Lost, msg::Pong{}, reason});
        else
            push({Incoming::Type::ConnectFailed, msg::Pong{}, reason});
    }

    // Pings while the connection of `gen` lasts, whatever the caller does: the
    // server counts a seat silent for a few seconds as away, and a waiting
    // player sends nothing else.
    void keepAlive(std::uint64_t gen) {
        // Each ping arms the timer for the next, so the first goes out one interval after the
        // welcome. connected() is tested as well as `gen` because a disconnect by the caller
        // changes the state before the network thread has bumped the generation.
        if (keepAliveInterval <= std::chrono::steady_clock::duration::zero()) return;
        keepAliveTimer.expires_after(keepAliveInterval);
        keepAliveTimer.async_wait([this, gen](const asio::error_code& ec) {
            if (ec || gen != generation || !connected() || !socket) return;
            write(encodeFrame(ClientMessage{msg::Ping{}}));
            keepAlive(gen);
        });
    }

    void start(std::string host, int port, std::chrono::steady_clock::duration keepAliveEvery,
               std::uint64_t attemptNumber) {
        // Runs on the network thread. The number is compared with `link` later, when the welcome
        // arrives or the attempt ends.
        attempt = attemptNumber;
        keepAliveInterval = keepAliveEvery;
        // The handlers started below carry this value and drop out once end() or closeByUser() has
        // moved `generation` on.
        const std::uint64_t gen = generation;
        // A flush the last disconnect() left running is abandoned: its frames
        // must not go out on the new connection.
        closeSocket();
        byeReason.clear();
        decoder = FrameDecoder();
        socket = std::make_shared<asio::ip::tcp::socket>(io);
        // One deadline for resolving, connecting and waiting for the welcome: the timer is
        // cancelled by the welcome and not by the TCP connection, so a server that accepts and
        // then stays silent is given up too.
        connectTimer.expires_after(kConnectTimeout);
        connectTimer.async_wait([this, gen](const asio::error_code& ec) {
            if (!ec && !connected()) end(gen, "connection timed out");
        });
        resolver.async_resolve(
            host, std::to_string(port),
            [this, gen](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                if (gen != generation) return;
                if (ec) return end(gen, "cannot resolve the host: " + ec.message());
                // Tries the resolved addresses in turn until one accepts; the error reported is
                // the one left after the last.
                asio::async_connect(
                    *socket, results,
                    [this, gen, sock = socket](const asio::error_code& e, const auto&) {
                        if (gen != generation) return;
                        if (e) return end(gen, "cannot connect: " + e.message());
                        asio::error_code ignored;
                        // Sends small frames at once instead of letting TCP gather them. A failure
                        // is ignored, since the connection works without the option.
                        sock->set_option(asio::ip::tcp::no_delay(true), ignored);
                        // Hello is the first frame on the wire: send() refuses requests until the
                        // welcome has been read.
                        write(encodeFrame(ClientMessage{msg::Hello{}}));
                        read(gen);
                    });
            });
    }

    void read(std::uint64_t gen) {
        // One read is under way at a time, and the next starts after the decoder has been fed, so
        // `readBuffer` is not overwritten while in use. The captured `sock` keeps the socket
        // object alive until the handler has run.
        socket->async_read_some(asio::buffer(readBuffer), [this, gen, sock = socket](
                                                              const asio::error_code& ec,
                                                              std::size_t n) {
            if (gen != generation) return;
            // The normal end of a connection arrives here as an error too. After a Bye it is
            // reported with the server's reason, otherwise as "unknown".
            if (ec) return end(gen, byeReason.empty() ? "unknown" : byeReason);
            decoder.feed(readBuffer.data(), n);
            std::string payload;
            // TCP does not keep frame borders. A read that brings one and a half frames gives one
            // message here, then NeedMore; the half waits in the decoder for the next read.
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
                // Not passed on as a message: its reason goes out with the event that reports the
                // end of the socket.
                if (const auto* bye = std::get_if<msg::Bye>(&decoded.value())) {
                    byeReason = bye->reason;
                    continue;
                }
                if (std::holds_alternative<msg::Welcome>(decoded.value())) {
                    // For attempt 3 this turns 13 into 14. If it fails with 14 found, the welcome
                    // is a repeated one and reading goes on; with 12 or a later attempt, the
                    // caller has given up and no further read is started. It has to be the strong
                    // exchange: the weak one may fail with 13 still stored, which would look like
                    // an attempt given up.
                    std::uint64_t expected = attempt << 2 | kConnecting;
                    if (!link.compare_exchange_strong(expected, attempt << 2 | kConnected) &&
                        expected != (attempt << 2 | kConnected))
                        return;  // the caller closed this attempt meanwhile
                    connectTimer.cancel();
                    keepAlive(gen);
                }
                // The answers to the keep-alive are not worth a line each.
                if (verbose && !std::holds_alternative<msg::Pong>(decoded.value()))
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

    // Network thread only. A frame that arrives after the socket is gone is dropped. While a write
    // runs the frame just waits in `out`, because two async_write operations on one socket could
    // mix their bytes.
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
                              // Handlers of an ended connection stop here, except while a flush is
                              // draining `out` after the caller's disconnect.
                              if (gen != generation && !closeAfterFlush) return;
                              if (ec) {
                                  // During a flush the generation has already moved on and the
                                  // closing event is queued, so an error then ends the flush
                                  // without a second event.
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
        // With nothing connecting or connected there is nothing to end, so a second disconnect()
        // raises no event.
        if (was == kIdle) return;
        const bool wasConnected = was == kConnected;
        asio::post(io, [this, flush, wasConnected] {
            // From here on nothing of the old connection reaches the queue, so
            // the event below is its last.
            ++generation;
            // Waiting makes sense only while a write is running, because its handler is what
            // closes the socket at the end of the flush.
            if (flush && writing && socket)
                closeAfterFlush = true;
            else
                closeSocket();
            // The caller's own disconnect is reported through the queue as well: messages received
            // before it are still handled first, and onConnectionLost (or onConnection with a
            // failure) follows with the reason "manual".
            push({wasConnected ? Incoming::Type::Lost : Incoming::Type::ConnectFailed, msg::Pong{},
                  "manual"});
        });
    }

    // Caller's thread. A request that cannot be sent is dropped with a log line; no exception,
    // result or error event tells the caller.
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
        // The frame is built here and moved into the handler, so the network thread shares no data
        // with the caller. The state is tested again there, since the caller may have disconnected
        // after the post; such a frame is dropped.
        asio::post(io, [this, frame = encodeFrame(payload)]() mutable {
            if (connected()) write(std::move(frame));
        });
    }

    void dispatchLog(ClientLogLevel level, const std::string& text) {
        // The level is the index into the three events, so another ClientLogLevel value needs a
        // larger array.
        logEvents[static_cast<std::size_t>(level)](text);
    }

    RoomPtr roomById(std::int32_t id) const {
        for (const auto& r : rooms)
            if (r->id_ == id) return r;
        return nullptr;
    }
    UserPtr knownUser(std::int32_t id) const {
        auto it = knownUsers.find(id);
        return it == knownUsers.end() ? nullptr : it->second;
    }
    UserPtr userFrom(const UserInfo& info) {
        // There is one User object per id. It is updated in place, so the pointers in rooms, in
        // `me` and with the caller all show the new name and variables. The variables are replaced
        // as a whole, not merged.
        UserPtr& u = knownUsers[info.id];
        if (!u) {
            u = std::make_shared<User>();
            u->id_ = info.id;
        }
        u->name_ = info.name;
        u->vars_ = info.vars;
        return u;
    }
    // Takes over the server's figures, `seq_` included, but leaves `users_` and `joined_` alone:
    // those change only with the join and leave messages.
    void setRoom(Room& room, const RoomInfo& info) {
        room.id_ = info.id;
        room.name_ = info.name;
        room.isGame_ = info.isGame;
        room.maxUsers_ = info.maxUsers;
        room.maxSpectators_ = info.maxSpectators;
        room.userCount_ = info.userCount;
        room.seq_ = info.seq;
    }
    // Updates a known room in place, so a RoomPtr the caller holds stays current. A repeated id
    // does not give a second entry.
    RoomPtr addRoom(const RoomInfo& info) {
        RoomPtr room = roomById(info.id);
        if (!room) {
            room = std::make_shared<Room>();
            rooms.push_back(room);
        }
        setRoom(*room, info);
        return room;
    }
    // The number only rises here: after 7, a message carrying 5 leaves it at 7.
    static void seen(Room& room, std::uint64_t seq) { room.seq_ = std::max(room.seq_, seq); }
    void unjoin(const RoomPtr& room) {
        joined.erase(std::remove(joined.begin(), joined.end(), room), joined.end());
        room->joined_ = false;
    }
    // A user stays known while it is the own user or in a joined room.
    void forgetIfUnseen(const UserPtr& user) {
        // Has to run after the user was taken out of the room's list or the room out of `joined`,
        // or the search below still finds it. A User the caller still holds lives on but gets no
        // more updates.
        if (!user || user == me) return;
        for (const auto& r : joined)
            for (const auto& u : r->users_)
                if (u == user) return;
        knownUsers.erase(user->id_);
    }
    // Leaves `link`, `config` and the queued items alone, as it also serves a logout, after which
    // the connection goes on.
    void resetState() {
        rooms.clear();
        joined.clear();
        knownUsers.clear();
        me.reset();
        loggedIn = false;
        receivingList = false;
        zone.clear();
    }

    void processEvents();
    void apply(const ServerMessage& message) {
        // The type held by the message picks the overload, so a new server message without a
        // handle() does not compile.
        std::visit([this](const auto& m) { handle(m); }, message);
    }
    // One handler per message the server sends.
    void handle(const msg::Welcome&);
    void handle(const msg::RoomList& m);
    void handle(const msg::LoginOk& m);
    void handle(const msg::LoginError& m);
    void handle(const msg::LogoutOk&);
    void handle(const msg::RoomAdded& m);
    void handle(const msg::RoomRemoved& m);
    void handle(const msg::UserCountChange& m);
    void handle(const msg::RoomJoined& m);
    void handle(const msg::RoomJoinError& m);
    void handle(const msg::RoomCreateError& m);
    void handle(const msg::UserEntered& m);
    void handle(const msg::UserLeft& m);
    void handle(const msg::UserVariablesUpdate& m);
    void handle(const msg::PublicMessage& m);
    void handle(const msg::Warning& m);
    // Answers to keep-alives need nothing; a bye is read on the network thread.
    void handle(const msg::Pong&) {}
    void handle(const msg::Bye&) {}
    // The referee's messages come only to connections that speak version 2;
    // this library speaks version 1 and gets them as warnings. Logged, so that
    // a server that sends them anyway changes nothing.
    void handle(const msg::MatchStart& m) {
        dispatchLog(ClientLogLevel::Info, "server: game in room " + std::to_string(m.room) +
                                              " begins, white " + std::to_string(m.white) +
                                              ", black " + std::to_string(m.black));
    }
    void handle(const msg::StepRefused& m) {
        dispatchLog(ClientLogLevel::Warning,
                    "server: step " + std::to_string(m.code) + " refused: " + m.reason);
    }
    void handle(const msg::SeatStatus& m) {
        dispatchLog(ClientLogLevel::Warning,
                    "server: seat of user " + std::to_string(m.user) +
                        (m.connected ? " is back"
                                     : " is away, grace " + std::to_string(m.graceMs) + " ms"));
    }
    void handle(const msg::MatchEnd& m) {
        dispatchLog(ClientLogLevel::Warning,
                    "server: game over: " + m.result + " (" + m.reason + ")");
    }
    // Sent to connections of version 2 only; this library speaks version 1.
    void handle(const msg::SessionToken&) {}
    void handle(const msg::MatchState&) {}
};

void Client::Impl::handle(const msg::Welcome&) {
    connection(ConnectionEvent{true, {}});
}

// The list comes in parts before the login reply; the first part replaces
// whatever was known.
void Client::Impl::handle(const msg::RoomList& m) {
    // Clearing drops the old Room objects. Rooms with the same ids are created anew, and a RoomPtr
    // kept from before is no longer updated.
    if (!receivingList) {
        rooms.clear();
        joined.clear();
        receivingList = true;
    }
    for (const auto& info : m.rooms) addRoom(info);
}

void Client::Impl::handle(const msg::LoginOk& m) {
    receivingList = false;
    loggedIn = true;
    zone = m.zone;
    // `me` and the logged-in state are set before the event, so a handler that asks mySelf() or
    // isLoggedIn() gets the new answer.
    me = userFrom(m.user);
    me->isItMe_ = true;
    login(LoginEvent{me, m.zone});
}

void Client::Impl::handle(const msg::LoginError& m) {
    loginError(LoginErrorEvent{m.message});
}

void Client::Impl::handle(const msg::LogoutOk&) {
    resetState();
    logout(LogoutEvent{});
}

void Client::Impl::handle(const msg::RoomAdded& m) {
    roomAdded(RoomAddedEvent{addRoom(m.room)});
}

void Client::Impl::handle(const msg::RoomRemoved& m) {
    RoomPtr room = roomById(m.room);
    if (!room) return;
    // The local `room` keeps the object alive for the event after both lists have let go of it.
    rooms.erase(std::remove(rooms.begin(), rooms.end(), room), rooms.end());
    unjoin(room);
    roomRemoved(RoomRemovedEvent{room});
}

void Client::Impl::handle(const msg::UserCountChange& m) {
    for (const auto& c : m.counts) {
        RoomPtr room = roomById(c.room);
        if (!room) continue;
        // A total, not a difference, so it also puts right a count that was adjusted on the way by
        // UserEntered or UserLeft.
        room->userCount_ = c.userCount;
        seen(*room, c.seq);
        userCountChange(UserCountChangeEvent{room, static_cast<int>(c.userCount)});
    }
}

void Client::Impl::handle(const msg::RoomJoined& m) {
    RoomPtr room = addRoom(m.room);
    room->users_.clear();
    for (const auto& u : m.room.users) room->users_.push_back(userFrom(u));
    // A list from the server without the own user is completed, so a joined room holds the own
    // user once logged in.
    if (me && std::find(room->users_.begin(), room->users_.end(), me) == room->users_.end())
        room->users_.push_back(me);
    room->joined_ = true;
    // The room joined last is the current one, first in the list.
    joined.erase(std::remove(joined.begin(), joined.end(), room), joined.end());
    joined.insert(joined.begin(), room);
    roomJoin(RoomJoinEvent{room});
}

void Client::Impl::handle(const msg::RoomJoinError& m) {
    roomJoinError(RoomJoinErrorEvent{m.message, m.room});
}

void Client::Impl::handle(const msg::RoomCreateError& m) {
    roomCreationError(RoomCreationErrorEvent{m.message, m.room});
}

void Client::Impl::handle(const msg::UserEntered& m) {
    RoomPtr room = roomById(m.room);
    if (!room) return;
    UserPtr user = userFrom(m.user);
    if (std::find(room->users_.begin(), room->users_.end(), user) == room->users_.end())
        room->users_.push_back(user);
    // Raises the count only as far as the known users require. With a count of 2 and three users
    // listed it becomes 3; if a UserCountChange has already set 3, it stays 3 and the newcomer is
    // not counted twice.
    room->userCount_ =
        std::max<std::int32_t>(room->userCount_, static_cast<std::int32_t>(room->users_.size()));
    seen(*room, m.seq);
    userEnterRoom(UserEnterRoomEvent{room, user});
}

void Client::Impl::handle(const msg::UserLeft& m) {
    RoomPtr room = roomById(m.room);
    if (!room) return;
    seen(*room, m.seq);
    // Null for a user never seen here; the event is raised all the same, with a null user.
    UserPtr user = knownUser(m.user);
    if (user && user == me) {
        room->users_.clear();
        // Before the loop below, because forgetIfUnseen() keeps everyone it finds in a joined
        // room.
        unjoin(room);
        if (room->userCount_ > 0) --room->userCount_;
        // The others of that room are no longer seen.
        std::vector<UserPtr> others;
        // Copied first: forgetIfUnseen() erases from `knownUsers`, which would invalidate the
        // iterator of a loop over the map itself.
        for (auto& [id, u] : knownUsers) others.push_back(u);
        for (auto& u : others) forgetIfUnseen(u);
    } else {
        auto& list = room->users_;
        const auto before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const UserPtr& u) { return u->id_ == m.user; }),
                   list.end());
        // Counts down only when the user was really in the list, so a repeated message does not
        // lower the count again.
        if (list.size() != before && room->userCount_ > 0) --room->userCount_;
        forgetIfUnseen(user);
    }
    userExitRoom(UserExitRoomEvent{room, user});
}

void Client::Impl::handle(const msg::UserVariablesUpdate& m) {
    UserPtr user = knownUser(m.user);
    if (!user) {
        dispatchLog(ClientLogLevel::Warning, "variables of unknown user " + std::to_string(m.user));
        return;
    }
    applyVariables(user->vars_, m.vars);
    // Each changed name once, in order of first appearance: changes to x, y, x give x, y.
    std::vector<std::string> names;
    for (const auto& [k, v] : m.vars)
        if (std::find(names.begin(), names.end(), k) == names.end()) names.push_back(k);
    if (RoomPtr room = roomById(m.room)) seen(*room, m.seq);
    userVariablesUpdate(UserVariablesUpdateEvent{user, std::move(names)});
}

void Client::Impl::handle(const msg::PublicMessage& m) {
    RoomPtr room = roomById(m.room);
    if (room) seen(*room, m.seq);
    // The sender is null when not known here and the room is null for an unknown id; handlers have
    // to expect both.
    publicMessage(PublicMessageEvent{knownUser(m.sender), m.text, room});
}

void Client::Impl::handle(const msg::Warning& m) {
    dispatchLog(ClientLogLevel::Warning, "server: " + m.message);
}

void Client::Impl::processEvents() {
    // Items wait in `pending` until they are run, so a handler that calls
    // processEvents() itself continues the same sequence: it runs what this
    // call took first and what arrived since after it, never out of order.
    {
        // Held only while the items move over. The handlers run without the lock, so the network
        // thread can go on queueing meanwhile.
        std::lock_guard lock(queueMutex);
        for (auto& item : queue) pending.push_back(std::move(item));
        queue.clear();
    }
    while (!pending.empty()) {
        // Taken out before it is run, so a nested processEvents() does not run the same item
        // again.
        Incoming item = std::move(pending.front());
        pending.pop_front();
        switch (item.type) {
            case Incoming::Type::Message:
                apply(item.message);
                break;
            case Incoming::Type::Log:
                dispatchLog(item.level, item.text);
                break;
            case Incoming::Type::ConnectFailed:
                // Before the events, so that handlers find no rooms, users or login left from the
                // ended connection.
                resetState();
                dispatchLog(ClientLogLevel::Error, "connection failed: " + item.text);
                connection(ConnectionEvent{false, item.text});
                break;
            case Incoming::Type::Lost:
                resetState();
                connectionLost(ConnectionLostEvent{item.text});
                break;
        }
    }
}

Client::Client(bool debug) : impl_(std::make_unique<Impl>(debug)) {}
// Defined here because deleting an Impl needs its full type. It waits for the network thread, so
// it must not run inside the incoming notifier, nor inside an event handler, where the
// processEvents() loop still uses the Impl.
Client::~Client() = default;

// The notifier runs on the network thread and should do no more than wake the caller's. A call
// already under way may still run the previous one after this returns, so what that one uses has
// to live on a little.
void Client::setIncomingNotifier(std::function<void()> notify) {
    std::lock_guard lock(impl_->queueMutex);
    impl_->incomingNotifier = std::move(notify);
}

void Client::connect(const ConfigData& config) {
    std::uint64_t cur = impl_->link.load();
    std::uint64_t next = 0;
    do {
        // Claims the next attempt in one step: from 12 (attempt 3 ended) to 17 (attempt 4
        // connecting). A refused call logs a warning and changes neither the stored settings nor
        // the model.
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
    // NaN and values past a day mean no keep-alive, like 0.
    const double every = config.keepAliveSeconds;
    // The bounds also keep the cast within the clock's range. 2.5 becomes 2500 ms.
    const auto keepAlive = every > 0 && every <= 86400
                               ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(every))
                               : std::chrono::steady_clock::duration::zero();
    // Host, port and interval are copied into the handler, as it runs later on the other thread,
    // where `config` must not be read.
    asio::post(impl_->io, [impl = impl_.get(), host = config.host, port = config.port, keepAlive,
                           n = Impl::attemptOf(next)] { impl->start(host, port, keepAlive, n); });
}

void Client::connect(const std::string& host, int port) {
    // Keeps the other settings of the last accepted connect(), such as the zone and the
    // keep-alive.
    ConfigData config = impl_->config;
    config.host = host;
    config.port = port;
    connect(config);
}

bool Client::isConnected() const {
    // True from the moment the network thread reads the welcome, which can be before
    // processEvents() raises onConnection.
    return impl_->connected();
}

void Client::disconnect() {
    // Lets a running write and the frames queued behind it go out first; killConnection() drops
    // them.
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
    // Only the request: the login and the lists stay until the server's LogoutOk is processed.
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
    // Before a login there is no own user, so the values are checked against an empty list.
    const VariablesCheck check = checkVariables(me ? me->vars_ : VarList{}, variables);
    if (!check) {
        std::string why = variablesFaultText(check.fault);
        if (check.fault == VariablesFault::BadName)
            why = "bad name \"" + variables[check.badName].first + "\": " + why;
        impl_->dispatchLog(ClientLogLevel::Warning, "user variables not sent: " + why);
        return;
    }
    // Tested before the local copy is changed: send() would refuse the request too, but only after
    // the own user had taken values the server never got.
    if (!impl_->connected()) {
        impl_->dispatchLog(ClientLogLevel::Warning, "not connected: setVars request dropped");
        return;
    }
    if (me) applyVariables(me->vars_, variables);
    impl_->send(msg::SetUserVariables{variables});
}
void Client::sendPublicMessage(const std::string& text) {
    // The server keeps the first kMaxPublicMessageBytes; cutting here as well,
    // the same way, keeps a long text within a frame.
    impl_->send(msg::SendPublicMessage{truncateUtf8(text, kMaxPublicMessageBytes)});
}

void Client::sendKeepAlive() {
    impl_->send(msg::Ping{});
}

void Client::processEvents() {
    impl_->processEvents();
}
std::size_t Client::queuedCount() const {
    // The lock covers `queue` only; `pending` belongs to the caller's thread, so this may be
    // called only there. Log lines and pongs count as items too.
    std::lock_guard lock(impl_->queueMutex);
    return impl_->queue.size() + impl_->pending.size();
}

// This and the accessors below give references to events inside the Impl, so they hold only as
// long as the Client.
engine::Event<const ConnectionEvent&>& Client::onConnection() {
    return impl_->connection;
}
engine::Event<const ConnectionLostEvent&>& Client::onConnectionLost() {
    return impl_->connectionLost;
}
engine::Event<const LoginEvent&>& Client::onLogin() {
    return impl_->login;
}
engine::Event<const LoginErrorEvent&>& Client::onLoginError() {
    return impl_->loginError;
}
engine::Event<const LogoutEvent&>& Client::onLogout() {
    return impl_->logout;
}
engine::Event<const RoomAddedEvent&>& Client::onRoomAdded() {
    return impl_->roomAdded;
}
engine::Event<const RoomRemovedEvent&>& Client::onRoomRemoved() {
    return impl_->roomRemoved;
}
engine::Event<const RoomJoinEvent&>& Client::onRoomJoin() {
    return impl_->roomJoin;
}
engine::Event<const RoomJoinErrorEvent&>& Client::onRoomJoinError() {
    return impl_->roomJoinError;
}
engine::Event<const RoomCreationErrorEvent&>& Client::onRoomCreationError() {
    return impl_->roomCreationError;
}
engine::Event<const UserEnterRoomEvent&>& Client::onUserEnterRoom() {
    return impl_->userEnterRoom;
}
engine::Event<const UserExitRoomEvent&>& Client::onUserExitRoom() {
    return impl_->userExitRoom;
}
engine::Event<const UserCountChangeEvent&>& Client::onUserCountChange() {
    return impl_->userCountChange;
}
engine::Event<const UserVariablesUpdateEvent&>& Client::onUserVariablesUpdate() {
    return impl_->userVariablesUpdate;
}
engine::Event<const PublicMessageEvent&>& Client::onPublicMessage() {
    return impl_->publicMessage;
}
// Handlers here can also run directly inside connect() or a request such as login(), not just
// inside processEvents().
engine::Event<const std::string&>& Client::onLog(ClientLogLevel level) {
    return impl_->logEvents[static_cast<std::size_t>(level)];
}

// The live list: processEvents() and connect() change it, so a loop that may lead to either needs
// a copy.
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
// Null until a login has succeeded, and again after a logout or the end of the connection.
UserPtr Client::mySelf() const {
    return impl_->me;
}
// A snapshot in ascending order of id, the order of the map.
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
// The flag given to the constructor; ConfigData::debug turns on the extra log lines without
// changing this.
bool Client::debug() const {
    return impl_->debug;
}

}  // namespace gameserver
