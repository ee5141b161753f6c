/*
 * Carries one client's traffic in both directions. Inbound, a readiness wait leads to
 * onReadable(), which feeds the decoder; handleFrame() checks the handshake and the request rate,
 * and handle() turns each request into a reply or a call on the zone. Outbound, enqueue() fills a
 * queue under outMutex_ from whatever thread calls it, while writeSome() and onWritten() alternate
 * on the strand until the queue is empty. fail() ends a session with a bye as its last frame;
 * teardown() closes the socket at once. The posted handlers hold a shared_ptr to the session, so
 * it outlives its pending work.
 */
#include "server/Session.h"

#include <array>

#include "server/Server.h"
#include "server/store/ServerStore.h"

namespace gameserver {
namespace {
// Times are kept as raw tick counts so that they fit in plain atomics, which the server's sweep
// reads without a lock.
Session::Clock::rep nowTicks() {
    return Session::Clock::now().time_since_epoch().count();
}
}  // namespace

// socket_ is declared before executor_, so the executor is taken from the member and not from the
// moved-from parameter. The request bucket starts full.
Session::Session(Server& server, asio::ip::tcp::socket socket, std::int32_t id)
    : server_(server),
      socket_(std::move(socket)),
      executor_(socket_.get_executor()),
      id_(id),
      tokens_(std::max(server.options().rateLimit, kMinRequestBurst)),
      lastRefill_(Clock::now()),
      lastActivity_(nowTicks()),
      loginStart_(nowTicks()) {
    // With an error_code a peer that has already gone yields "?" in the log instead of an
    // exception.
    asio::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    remote_ = ec ? std::string("?") : ep.address().to_string() + ":" + std::to_string(ep.port());
}

Session::~Session() = default;

// Must be called on a session already held by a shared_ptr, since shared_from_this() needs an
// owner; that is why this is not done in the constructor.
void Session::start() {
    asio::error_code ec;
    // onReadable() reads until the socket would block; on a blocking socket that read would stall
    // the other sessions of this thread.
    socket_.non_blocking(true, ec);
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    server_.info("connection " + std::to_string(id_) + " from " + remote_);
    asio::dispatch(executor_, [self = shared_from_this()] { self->waitReadable(); });
}

// Waits for readiness only, with no buffer attached. Each wait fires once, so onReadable() has to
// arm the next one.
void Session::waitReadable() {
    socket_.async_wait(
        asio::ip::tcp::socket::wait_read,
        [self = shared_from_this()](const asio::error_code& ec) { self->onReadable(ec); });
}

void Session::onReadable(const asio::error_code& ec) {
    // Returning without a new wait is what stops reading once a bye is queued.
    if (tornDown_ || closing_) return;
    if (ec) {
        if (ec != asio::error::operation_aborted) teardown();
        return;
    }
    // One buffer per thread: an idle connection holds no read buffer at all,
    // only the bytes of a frame that has not fully arrived.
    thread_local std::array<char, 64 * 1024> buffer;
    bool gotData = false;
    // At most 4 rounds of 64 KiB, so 256 KiB per wake-up, to let other sessions on this thread
    // have their turn. Bytes left in the socket make the next wait complete at once.
    for (int round = 0; round < 4; ++round) {
        asio::error_code rec;
        const std::size_t n = socket_.read_some(asio::buffer(buffer), rec);
        if (rec == asio::error::would_block || rec == asio::error::try_again) break;
        if (rec) {
            server_.info("connection " + std::to_string(id_) + " closed by the client");
            teardown();
            return;
        }
        decoder_.feed(buffer.data(), n);
        gotData = true;
        // A read that did not fill the buffer has most likely emptied the socket, which saves a
        // further call just to see would_block.
        if (n < buffer.size()) break;
    }
    if (gotData) {
        std::string payload;
        // One read may hold several frames or only part of one: take out all complete ones and
        // leave the rest in the decoder for the next wake-up.
        for (;;) {
            const auto status = decoder_.next(payload);
            if (status == FrameDecoder::Status::NeedMore) break;
            if (status == FrameDecoder::Status::TooLarge) {
                fail(CloseReason::ProtocolError,
                     "frame of " + std::to_string(decoder_.rejectedSize()) + " bytes exceeds the " +
                         std::to_string(kMaxFramePayload / 1024) + " KiB limit");
                return;
            }
            // The session is closing or gone; frames behind this one must not be acted on.
            if (!handleFrame(payload)) return;
        }
        decoder_.releaseIdleMemory();
    }
    if (!tornDown_ && !closing_) waitReadable();
}

// Three gates in order: the frame must decode, the first message must be a Hello with a supported
// version and no later one may be, and the rate limit must admit it. The Hello itself is not
// charged to the rate limit.
bool Session::handleFrame(const std::string& payload) {
    // Set before decoding, so each complete frame counts as a sign of life, a Ping included.
    lastActivity_.store(nowTicks(), std::memory_order_relaxed);
    auto decoded = decodeClientMessage(payload);
    if (!decoded.ok()) {
        fail(CloseReason::ProtocolError, "bad request: " + decoded.error());
        return false;
    }
    if (!greeted_) {
        const auto* hello = std::get_if<msg::Hello>(&decoded.value());
        if (!hello) {
            fail(CloseReason::ProtocolError, "request before the version handshake");
            return false;
        }
        if (hello->version < kProtocolVersion || hello->version > kMaxProtocolVersion) {
            server_.info("connection " + std::to_string(id_) + ": protocol version " +
                         std::to_string(hello->version) + " not supported");
            fail(CloseReason::Version);
            return false;
        }
        greeted_ = true;
        // Atomic because protocolVersion() may be asked from other threads.
        version_.store(hello->version, std::memory_order_relaxed);
        sendNow(msg::Welcome{hello->version, id_});
        return true;
    }
    if (std::holds_alternative<msg::Hello>(decoded.value())) {
        fail(CloseReason::ProtocolError, "second version handshake");
        return false;
    }
    if (!admitRequest()) return false;
    handle(decoded.value());
    // The request may itself have ended the session, so the flags are checked again for the read
    // loop.
    return !tornDown_ && !closing_;
}

// A token bucket that may go into debt. It refills at rateLimit per second up to capacity, and
// each request costs 1. With a capacity of 20 and requests arriving at once, the first 20 bring it
// to 0, the 21st to -1, which warns, and the 41st to -21, which is below -20 and closes the
// connection. Requests made in debt are still served until then.
bool Session::admitRequest() {
    const double rate = server_.options().rateLimit;
    const double capacity = std::max(rate, kMinRequestBurst);
    const auto now = Clock::now();
    tokens_ = std::min(capacity,
                       tokens_ + std::chrono::duration<double>(now - lastRefill_).count() * rate);
    lastRefill_ = now;
    tokens_ -= 1;
    // True only if the bucket was full before this request, so a client hovering around zero gets
    // one warning, not one for each dip.
    if (tokens_ >= capacity - 1) warned_ = false;
    if (tokens_ < 0 && !warned_) {
        warned_ = true;
        server_.warning("connection " + std::to_string(id_) + " exceeds the request rate limit");
        sendNow(msg::Warning{"request rate limit exceeded: slow down or be disconnected"});
    }
    if (tokens_ < -capacity) {
        fail(CloseReason::Flood);
        return false;
    }
    return true;
}

void Session::login(Zone& zone, const std::string& name, const std::string& proven) {
    // The zone decides on the name, which may differ from the one asked for; user_->name is the
    // one that counts from here on.
    auto result = zone.login(*this, id_, name, proven);
    if (!result.user) return sendNow(msg::LoginError{result.error});
    user_ = std::move(result.user);
    zone_ = &zone;
    loggedIn_.store(true);
    server_.info("connection " + std::to_string(id_) + " logged in as \"" + user_->name + "\" in " +
                 zone.name() + (proven.empty() ? "" : " with a session token"));
    // Each login gets a token for the next: the name a token proved is kept
    // even when an old connection still held it and this one got another.
    ServerStore* tokens = server_.tokenStore();
    // Clients below kRefereeProtocolVersion are sent no token, and none is issued for them.
    if (!tokens || protocolVersion() < kRefereeProtocolVersion) return;
    const std::string player = proven.empty() ? user_->name : proven;
    if (auto token = tokens->issueToken(player, zone.name(), unixNowMs(), kSessionTokenLifeMs))
        sendNow(msg::SessionToken{*token});
    else
        server_.warning("no session token for connection " + std::to_string(id_) + ": " +
                        tokens->lastError());
}

// The order of the branches matters. Login, Resume, Logout and Ping work without a user; the
// !user_ branch then answers everything else, so the branches after it may use user_ and zone_
// unchecked. A message type with no branch is ignored.
void Session::handle(const ClientMessage& message) {
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::Login> || std::is_same_v<T, msg::Resume>) {
                if (user_) return sendNow(msg::LoginError{"already logged in"});
                // Looked up before the token is redeemed, so a mistyped zone name does not touch
                // the token.
                Zone* zone = server_.zone(m.zone);
                if (!zone)
                    return sendNow(msg::LoginError{"no zone named \"" + echoedName(m.zone) + "\""});
                // The password is not checked: zones are open to guests. A
                // session token brings back the name of the login it was
                // given to, and with it that player's seat.
                ServerStore* tokens = server_.tokenStore();
                std::string name, proven;
                if constexpr (std::is_same_v<T, msg::Resume>) {
                    const auto owner =
                        tokens ? tokens->redeemToken(m.token, unixNowMs()) : std::nullopt;
                    // One text for all causes, including a token issued for another zone.
                    if (!owner || owner->zone != zone->name())
                        return sendNow(
                            msg::LoginError{"the session token is unknown, used or expired"});
                    name = proven = owner->player;
                } else {
                    name = m.name;
                }
                login(*zone, name, proven);
            } else if constexpr (std::is_same_v<T, msg::Logout>) {
                if (user_) {
                    // The zone needs the user, so it is told before user_ is dropped.
                    zone_->logout(*user_);
                    user_.reset();
                    zone_ = nullptr;
                    loggedIn_.store(false);
                    // The connection stays open, so the time allowed for logging in starts again
                    // from now.
                    loginStart_.store(nowTicks());
                }
                sendNow(msg::LogoutOk{});
            } else if constexpr (std::is_same_v<T, msg::Ping>) {
                sendNow(msg::Pong{});
            } else if (!user_) {
                if constexpr (std::is_same_v<T, msg::JoinRoom>)
                    sendNow(msg::RoomJoinError{echoedName(m.room), "not logged in"});
                else if constexpr (std::is_same_v<T, msg::CreateRoom>)
                    sendNow(msg::RoomCreateError{echoedName(m.name), "not logged in"});
                else
                    sendNow(msg::Warning{"not logged in"});
            } else if constexpr (std::is_same_v<T, msg::JoinRoom>) {
                zone_->join(*user_, m.room);
            } else if constexpr (std::is_same_v<T, msg::CreateRoom>) {
                zone_->createRoom(*user_, m);
            } else if constexpr (std::is_same_v<T, msg::SetUserVariables>) {
                zone_->setVariables(*user_, m.vars);
            } else if constexpr (std::is_same_v<T, msg::SendPublicMessage>) {
                zone_->publicMessage(*user_, m.text);
            }
        },
        message);
}

void Session::sendNow(const ServerMessage& message) {
    deliver(makeFrame(message));
}

void Session::deliver(const SharedFrame& frame) {
    enqueue(frame, true);
}

void Session::deliverLater(const SharedFrame& frame) {
    enqueue(frame, false);
}

// Runs on the strand. If an immediate frame has started a write since the tick was asked for, that
// write takes the deferred frames along and nothing is left to do here.
void Session::writeLaterFrames() {
    asio::post(executor_, [self = shared_from_this()] {
        {
            std::lock_guard lock(self->outMutex_);
            self->writeLater_ = false;
            if (self->writing_ || self->queue_.empty() || self->tornDown_) return;
            self->writing_ = true;
        }
        self->writeSome();
    });
}

// Both kinds of frame share one queue, so their order is kept: an immediate frame also pushes out
// the deferred ones before it. The flag writing_ marks that a write is running or posted; whoever
// sets it must see that writeSome() runs.
void Session::enqueue(const SharedFrame& frame, bool now) {
    std::unique_lock lock(outMutex_);
    // After a cut or a queued bye, frames are dropped silently; this keeps the bye the last frame
    // sent.
    if (closed_ || closeAfterFlush_) return;
    // queuedBytes_ still includes the frames being written, as onWritten() subtracts them only
    // when they are done; the frame count covers only those waiting.
    if (queue_.size() >= kMaxQueuedFrames || queuedBytes_ + frame->size() > kMaxQueuedBytes) {
        // May run under a zone's lock: the cut itself happens on the strand.
        closed_ = true;
        queue_.clear();
        queuedBytes_ = 0;
        lock.unlock();
        asio::post(executor_, [self = shared_from_this()] {
            self->server_.warning("connection " + std::to_string(self->id_) +
                                  " cut off: its send queue is full (the client does not read)");
            self->teardown();
        });
        return;
    }
    queue_.push_back(frame);
    queuedBytes_ += frame->size();
    // onWritten() looks at the queue again before it clears writing_, so this frame is picked up
    // without a new start.
    if (writing_) return;
    if (!now) {
        // The server has already been asked; one request per tick is enough for any number of
        // frames.
        if (writeLater_) return;
        writeLater_ = true;
        // outMutex_ is released before calling into the server, so the two locks are never nested
        // here.
        lock.unlock();
        server_.writeLater(shared_from_this());
        return;
    }
    writing_ = true;
    lock.unlock();
    // Posted rather than called, because the caller may be on another thread or hold a zone's
    // lock.
    asio::post(executor_, [self = shared_from_this()] { self->writeSome(); });
}

// Strand only, with writing_ set. Moves up to kMaxFramesPerWrite frames to inFlight_ and sends
// them as one gathered write.
void Session::writeSome() {
    if (tornDown_) return;
    std::vector<asio::const_buffer> buffers;
    {
        std::lock_guard lock(outMutex_);
        inFlight_.clear();
        while (!queue_.empty() && inFlight_.size() < kMaxFramesPerWrite) {
            inFlight_.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // The queue can have been emptied by a cut between the post and now.
        if (inFlight_.empty()) {
            writing_ = false;
            return;
        }
    }
    buffers.reserve(inFlight_.size());
    // These buffers only point into the frames; inFlight_ keeps the frames alive until
    // onWritten().
    for (const auto& f : inFlight_) buffers.emplace_back(asio::buffer(*f));
    asio::async_write(socket_, buffers,
                      [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                          self->onWritten(ec);
                      });
}

void Session::onWritten(const asio::error_code& ec) {
    if (tornDown_) return;
    if (ec) {
        teardown();
        return;
    }
    bool more = false, finish = false;
    {
        std::lock_guard lock(outMutex_);
        for (const auto& f : inFlight_) queuedBytes_ -= f->size();
        inFlight_.clear();
        // With more to send, writing_ stays true, so that enqueue() cannot start a second write
        // alongside.
        if (!queue_.empty())
            more = true;
        else {
            writing_ = false;
            // Nothing is queued after a bye, so an empty queue here means the bye has been
            // written.
            finish = closeAfterFlush_;
        }
    }
    if (more)
        writeSome();
    else if (finish) {
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        teardown();
    }
}

void Session::closeWithReason(CloseReason reason) {
    asio::post(executor_, [self = shared_from_this(), reason] { self->fail(reason); });
}

// Strand only; the first reason wins and later calls do nothing.
void Session::fail(CloseReason reason, const std::string& detail) {
    if (tornDown_ || closing_) return;
    const std::string line = "closing connection " + std::to_string(id_) + ": " +
                             (detail.empty() ? std::string(closeReasonText(reason)) : detail);
    // What the peer did wrong is always logged; the ordinary ends only without --quiet.
    const bool ordinary = reason == CloseReason::Idle || reason == CloseReason::LoginTimeout ||
                          reason == CloseReason::Shutdown;
    if (ordinary)
        server_.info(line);
    else
        server_.warning(line);
    // The user leaves its rooms now, not when the bye has been written.
    if (user_) {
        // Done outside outMutex_, which enqueue() also takes, so frames the zone may deliver
        // meanwhile cannot deadlock.
        zone_->logout(*user_);
        user_.reset();
        loggedIn_.store(false);
    }
    bool startWrite = false;
    {
        std::lock_guard lock(outMutex_);
        // If closed_ is set, enqueue() has already posted the teardown.
        if (closed_ || closeAfterFlush_) return;
        // Pushed directly, not through enqueue(), so the queue limits cannot turn the bye into a
        // cut.
        queue_.push_back(makeFrame(byeFor(reason)));
        closeAfterFlush_ = true;
        closingSince_.store(nowTicks());
        if (!writing_) writing_ = startWrite = true;
    }
    closing_ = true;
    // Already on the strand, so no post is needed. If a write is running, its onWritten() sends
    // the bye.
    if (startWrite) writeSome();
}

bool Session::stuckClosing(Clock::time_point now) const {
    const auto since = closingSince_.load(std::memory_order_relaxed);
    // 0 means no bye has been queued.
    return since != 0 && now - Clock::time_point(Clock::duration(since)) > kByeFlushTimeout;
}

void Session::forceClose() {
    asio::post(executor_, [self = shared_from_this()] { self->teardown(); });
}

// Strand only and harmless to repeat. Closing the socket aborts the pending wait and write, whose
// handlers then see tornDown_ and return. The server is told last, when the session no longer
// needs its zone or socket.
void Session::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    if (user_) {
        zone_->logout(*user_);
        user_.reset();
        loggedIn_.store(false);
    }
    {
        std::lock_guard lock(outMutex_);
        closed_ = true;
        queue_.clear();
        queuedBytes_ = 0;
    }
    asio::error_code ignored;
    socket_.close(ignored);
    server_.sessionEnded(id_);
}

}  // namespace gameserver
