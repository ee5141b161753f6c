/*
 * Accepts TCP connections, gives each admitted one a Session on one of several event loops, and
 * runs the periodic work: closing idle sessions, checking games, flushing list changes and writing
 * delayed frames. The listener, the timers and the signal set live on the first loop, which run()
 * drives on the calling thread; the other loops get a thread each. The periodic timers re-arm
 * themselves until stopping_ is set. sessions_ and later_ are shared between threads, so each has
 * a mutex, and sessions are closed or written to only after it is released. shutdown() closes the
 * sessions and then polls until they are gone or a deadline passes, which stops the loops.
 */
#include "server/Server.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "server/Session.h"

namespace gameserver {

namespace {
// Builds at least one context even for zero or a negative count, because the constructor takes
// front(). The argument 1 is asio's concurrency hint: a single thread runs each context. They are
// held by pointer since an io_context can be neither copied nor moved.
std::vector<std::unique_ptr<asio::io_context>> makeContexts(int n) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    for (int i = 0; i < std::max(n, 1); ++i) out.push_back(std::make_unique<asio::io_context>(1));
    return out;
}

// A numeric address as given; a host name as it resolves, an IPv4 address
// first: the default and the clients' default are IPv4 loopback, and
// "localhost" often resolves to ::1 as well.
std::optional<asio::ip::address> bindAddress(asio::io_context& io, const std::string& host,
                                             std::string& error) {
    asio::error_code ec;
    const auto numeric = asio::ip::make_address(host, ec);
    if (!ec) return numeric;
    asio::ip::tcp::resolver resolver(io);
    // No "address configured" filter: a machine with loopback only must still
    // resolve "localhost" to 127.0.0.1.
    const auto results = resolver.resolve(host, "", asio::ip::resolver_base::flags(), ec);
    if (ec || results.empty()) {
        error = "--bind " + host + ": cannot resolve the host name" +
                (ec ? ": " + ec.message() : std::string());
        return std::nullopt;
    }
    for (const auto& r : results)
        if (r.endpoint().address().is_v4()) return r.endpoint().address();
    return results.begin()->endpoint().address();
}
}  // namespace

// The acceptor, timers and signal set are all built on io_, the first context, so their handlers
// run on one thread and do not overlap. Members initialise in declaration order, so contexts_ has
// to be declared before io_, and io_ before its users.
Server::Server(ServerOptions options, const ServerConfig& config)
    : options_(std::move(options)),
      contexts_(makeContexts(options_.threads)),
      io_(*contexts_.front()),
      acceptor_(io_),
      sweepTimer_(io_),
      countsTimer_(io_),
      laterTimer_(io_),
      signals_(io_, SIGINT, SIGTERM),
      refusals_([](const std::string& line) { engine::Log::warning(line); }) {
    // Options hold fractional seconds while the referee works in whole clock ticks; 0.5 becomes
    // half a second instead of being cut to zero.
    auto seconds = [](double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(s));
    };
    for (const auto& z : config.zones) {
        auto zone = std::make_unique<Zone>(z);
        RefereeSettings referee;
        if (options_.referee) referee.codes = moveCodesNamed(z.referee);
        referee.seatSilence = seconds(options_.seatSilenceSeconds);
        referee.grace = seconds(options_.graceSeconds);
        referee.turnLimit = seconds(options_.turnTimeSeconds);
        referee.logResults = !options_.quiet;
        zone->setReferee(referee);
        // A copy of the settings is kept so that setMatchObserver() can change the observer alone
        // and hand back the rest unchanged.
        referees_[z.name] = referee;
        zones_[z.name] = std::move(zone);
    }
}

// Only the raw pointer is stored, so the observer has to outlive its use by the zones.
void Server::setMatchObserver(MatchObserver* observer) {
    for (auto& [name, zone] : zones_) {
        RefereeSettings referee = referees_[name];
        referee.observer = observer;
        zone->setReferee(referee);
        referees_[name] = referee;
    }
}

Server::~Server() {
    if (reserveFd_ >= 0) ::close(reserveFd_);
}

// The quiet option silences these lines, while warning() below ignores it.
void Server::info(const std::string& line) const {
    if (!options_.quiet) engine::Log::info(line);
}
void Server::warning(const std::string& line) const {
    engine::Log::warning(line);
}

// Returns null for an unknown name; the pointer stays owned by zones_.
Zone* Server::zone(const std::string& name) {
    auto it = zones_.find(name);
    return it == zones_.end() ? nullptr : it->second.get();
}

// Raises the soft limit to the hard one, which a process may do without privileges. `limit` is
// replaced only if setrlimit() succeeds, so the returned number is the one in force; 1024 is the
// fallback when the limit cannot be read.
std::size_t Server::raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    engine::Log::info("open files limit: " + std::to_string(limit.rlim_cur) + " (hard " +
                      std::to_string(limit.rlim_max) + ")");
    return static_cast<std::size_t>(limit.rlim_cur);
}

// Blocks until the server has shut down. Returns 0 after a normal stop, 1 when the port cannot be
// opened and 2 when the bind address does not resolve.
int Server::run() {
    const std::size_t files = raiseOpenFileLimit();
    // kSpareFiles: for the listener, the event loops, the config and the reserve.
    connectionLimit_ = std::min<std::size_t>(static_cast<std::size_t>(options_.maxConnections),
                                             files > kSpareFiles ? files - kSpareFiles : 1);
    if (connectionLimit_ < static_cast<std::size_t>(options_.maxConnections))
        engine::Log::warning("connections capped at " + std::to_string(connectionLimit_) +
                             " by the open files limit");
    // Holds one descriptor in reserve, which onAccepted() gives up when the process has run out of
    // them.
    reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    std::string bindError;
    const auto address = bindAddress(io_, options_.bind, bindError);
    if (!address) {
        engine::Log::error(bindError);
        return 2;
    }
    if (address->to_string() != options_.bind)
        engine::Log::info("--bind " + options_.bind + ": " + address->to_string());
    asio::error_code ec;
    asio::ip::tcp::endpoint endpoint(*address, options_.port);
    acceptor_.open(endpoint.protocol(), ec);
    // Each call runs only if the one before succeeded, so ec keeps the first error for the message
    // below. The reuse option has to be set before bind() to take effect; it lets a restarted
    // server take the port while old connections are still in TIME_WAIT.
    if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(kListenBacklog, ec);
    if (ec) {
        engine::Log::error("cannot listen on " + options_.bind + ":" +
                           std::to_string(options_.port) + ": " + ec.message());
        return 1;
    }
    // Asks the socket instead of the options, since with port 0 the system picks a free one. The
    // flush matters when stdout is a pipe: the line would otherwise sit in the buffer, unseen by a
    // process waiting for it.
    const auto port = acceptor_.local_endpoint().port();
    std::printf("listening on port %u\n", static_cast<unsigned>(port));
    std::fflush(stdout);

    // asio delivers the signal as an ordinary handler on io_, not in signal context, so shutdown()
    // may take locks and allocate.
    signals_.async_wait([this](const asio::error_code& e, int signal) {
        if (e) return;
        engine::Log::info(std::string("signal ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                          ": shutting down");
        shutdown(CloseReason::Shutdown);
    });
    accept();
    sweep();
    flushCounts();
    writeLaterTick();

    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    // Without a guard, run() on a context that has no connection yet would return at once and its
    // thread would end. With the guards in place the loops end through stop() in
    // waitForSessionsToEnd().
    for (auto& c : contexts_) guards.push_back(asio::make_work_guard(*c));
    std::vector<std::thread> threads;
    // Starts at 1 because context 0 is run by this thread, just below.
    for (std::size_t i = 1; i < contexts_.size(); ++i)
        threads.emplace_back([this, i] { contexts_[i]->run(); });
    io_.run();
    for (auto& t : threads) t.join();
    engine::Log::info("server stopped");
    return 0;
}

void Server::accept() {
    // Hands connections out in turn: with three contexts they go to 0, 1, 2 and then 0 again. The
    // new socket belongs to the chosen context, but the completion handler runs on the acceptor's.
    auto& context = *contexts_[nextContext_++ % contexts_.size()];
    acceptor_.async_accept(context,
                           [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
                               onAccepted(ec, std::move(socket));
                           });
}

void Server::onAccepted(const asio::error_code& ec, asio::ip::tcp::socket socket) {
    // Returns without calling accept() again, which is what ends the accept chain at shutdown.
    if (stopping_ || ec == asio::error::operation_aborted) return;
    if (ec) {
        if (ec == asio::error::no_descriptors) {
            // Out of descriptors: give the reserve up, take the waiting socket and
            // close it, so the backlog does not spin us; then keep the reserve again.
            refusals_.note("out of file descriptors: refusing a connection");
            if (reserveFd_ >= 0) ::close(reserveFd_);
            asio::error_code e;
            asio::ip::tcp::socket refused(io_);
            acceptor_.accept(refused, e);
            refused.close(e);
            reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        } else {
            warning("accept failed: " + ec.message());
        }
        accept();
        return;
    }
    std::shared_ptr<Session> session;
    {
        // The size check and the insert share one lock, so the limit holds exactly: with a limit
        // of 100, a connection arriving at size 99 gets in and one arriving at 100 is refused.
        // start() is called after the lock is released.
        std::lock_guard lock(sessionsMutex_);
        if (sessions_.size() < connectionLimit_) {
            const std::int32_t id = nextSessionId_++;
            session = std::make_shared<Session>(*this, std::move(socket), id);
            sessions_[id] = session;
        }
    }
    if (session) {
        session->start();
    } else {
        refuse(std::move(socket));
        refusals_.note("connection refused: " + std::to_string(connectionLimit_) +
                       " connections open");
    }
    accept();
}

namespace {
// A refused socket after its bye: read and dropped until the client closes.
struct RefusedSocket : std::enable_shared_from_this<RefusedSocket> {
    // The count is not raised here: refuse() does that before constructing the object, and the
    // destructor takes it back. The counter is held by reference and must outlive the object.
    RefusedSocket(asio::ip::tcp::socket s, std::atomic<int>& count)
        : socket(std::move(s)), timer(socket.get_executor()), count(count) {}
    ~RefusedSocket() { --count; }
    void start(std::shared_ptr<const std::string> bye) {
        timer.expires_after(kByeFlushTimeout);
        // The pending handlers own the object through `self`, so it lives until the last of them
        // has run. This timer is set once and covers the whole stay; closing the socket makes an
        // outstanding write or read fail, which leads to end().
        timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec) return;
            asio::error_code ignored;
            self->socket.close(ignored);
        });
        asio::async_write(
            socket, asio::buffer(*bye),
            [self = shared_from_this(), bye](const asio::error_code& ec, std::size_t) {
                asio::error_code ignored;
                if (ec) {
                    self->end();
                    return;
                }
                // Closes only the sending side. A full close with unread input can make TCP reset
                // the connection, and the client might then lose the bye before reading it.
                self->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                self->drain();
            });
    }
    // The bytes read are overwritten and never looked at. The client's close arrives as an error
    // (end of file) and finishes the loop.
    void drain() {
        socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](
                                                         const asio::error_code& ec, std::size_t) {
            if (ec) return self->end();
            self->drain();
        });
    }
    void end() {
        asio::error_code ignored;
        // Cancelling makes the timer's handler run now and drop its hold on the object, rather
        // than keeping it until the timeout.
        timer.cancel();
        socket.close(ignored);
    }
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    std::atomic<int>& count;
    std::array<char, 512> buffer{};
};
}  // namespace

void Server::refuse(asio::ip::tcp::socket socket) {
    // Encoded once and shared by all refusals; being static, it also outlives the posted lambda
    // that uses it.
    static const auto bye = std::make_shared<const std::string>(
        encodeFrame(ServerMessage{byeFor(CloseReason::ServerFull)}));
    asio::error_code e;
    if (refusing_.load() >= kMaxRefusingSockets) {
        // Too many waiting already: the bye, best effort, and close at once.
        socket.non_blocking(true, e);
        socket.write_some(asio::buffer(*bye), e);
        socket.close(e);
        return;
    }
    // Raised only here, on the accepting thread, while destructors on other threads can only lower
    // it; the check above therefore cannot be overrun.
    ++refusing_;
    auto refused = std::make_shared<RefusedSocket>(std::move(socket), refusing_);
    // Its socket belongs to a network thread: everything it does runs there.
    asio::post(refused->socket.get_executor(), [refused] { refused->start(bye); });
}

// Drops the map's reference to the session, which frees a place under connectionLimit_ and lets
// waitForSessionsToEnd() see the map empty out.
void Server::sessionEnded(std::int32_t id) {
    std::lock_guard lock(sessionsMutex_);
    sessions_.erase(id);
}

void Server::sweep() {
    // The seats' silence is watched at a quarter of its length too, so a seat
    // is seen away at most a quarter late.
    const double shortest =
        std::min({options_.idleTimeoutSeconds, options_.loginTimeoutSeconds,
                  options_.seatSilenceSeconds, options_.graceSeconds,
                  options_.turnTimeSeconds > 0 ? options_.turnTimeSeconds : options_.graceSeconds});
    // A shortest time of 2 s gives a sweep every 0.5 s; 60 s would give 15 s and is capped at 1 s,
    // while very short times stop at 0.02 s.
    const double interval = std::clamp(shortest / 4, 0.02, 1.0);
    sweepTimer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(interval)));
    sweepTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopping_) return;
        const auto now = Session::Clock::now();
        const auto idle = std::chrono::duration<double>(options_.idleTimeoutSeconds);
        const auto login = std::chrono::duration<double>(options_.loginTimeoutSeconds);
        // Sessions are gathered under the lock and closed after it. Closing can lead to
        // sessionEnded(), which takes the same mutex and erases from the map being walked; the
        // shared pointers keep the gathered sessions alive meanwhile.
        std::vector<std::pair<std::shared_ptr<Session>, CloseReason>> toClose;
        std::vector<std::shared_ptr<Session>> stuck;
        {
            std::lock_guard lock(sessionsMutex_);
            for (auto& [id, s] : sessions_) {
                // A session is judged by one clock at a time: a closing one by whether it is
                // stuck, one not logged in by its login clock, and the rest by their last
                // activity.
                if (s->closing()) {
                    if (s->stuckClosing(now)) stuck.push_back(s);
                } else if (!s->loggedIn()) {
                    if (now - s->loginClockStart() > login)
                        toClose.emplace_back(s, CloseReason::LoginTimeout);
                } else if (now - s->lastActivity() > idle) {
                    toClose.emplace_back(s, CloseReason::Idle);
                }
            }
        }
        for (auto& [s, reason] : toClose) s->closeWithReason(reason);
        for (auto& s : stuck) s->forceClose();
        for (auto& [name, zone] : zones_) zone->sweepMatches(now);
        refusals_.flush(now);
        // Re-armed only after the work is done, so two sweeps never overlap.
        sweep();
    });
}

void Server::flushCounts() {
    countsTimer_.expires_after(kCountFlushInterval);
    countsTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopping_) return;
        // Changes that pile up within one interval go out together here instead of one by one.
        for (auto& [name, zone] : zones_) zone->flushListChanges();
        flushCounts();
    });
}

void Server::writeLater(std::shared_ptr<Session> session) {
    std::lock_guard lock(laterMutex_);
    later_.push_back(std::move(session));
}

void Server::writeLaterTick() {
    laterTimer_.expires_after(kLaterWriteInterval);
    laterTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopping_) return;
        std::vector<std::shared_ptr<Session>> due;
        {
            std::lock_guard lock(laterMutex_);
            // The swap empties the queue in one short locked step. A session queued while the
            // writes below are running waits for the next tick.
            due.swap(later_);
        }
        for (auto& s : due) s->writeLaterFrames();
        writeLaterTick();
    });
}

void Server::shutdown(CloseReason reason) {
    // The exchange lets only the first caller through. It also comes before the cancels because a
    // timer handler already queued may run with no error; it then stops on stopping_.
    if (stopping_.exchange(true)) return;
    asio::error_code ec;
    acceptor_.close(ec);
    sweepTimer_.cancel();
    countsTimer_.cancel();
    laterTimer_.cancel();
    {
        std::lock_guard lock(laterMutex_);
        // Releases the queue's references, since no later tick will write these sessions' frames.
        later_.clear();
    }
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard lock(sessionsMutex_);
        // Copied out for the same reason as in sweep(): closing must not happen while the map is
        // locked and being walked.
        for (auto& [id, s] : sessions_) all.push_back(s);
    }
    for (auto& s : all) s->closeWithReason(reason);
    // Wait a little for the byes to be written, then stop whatever is left.
    shutdownDeadline_ = std::chrono::steady_clock::now() + kByeFlushTimeout;
    waitForSessionsToEnd();
}

// Checks every 10 ms on sweepTimer_, which is free because the sweep no longer re-arms. Once the
// map is empty or the deadline has passed, stop() makes each run() return despite its work guard,
// and Server::run() can join the threads.
void Server::waitForSessionsToEnd() {
    bool empty;
    {
        std::lock_guard lock(sessionsMutex_);
        empty = sessions_.empty();
    }
    if (empty || std::chrono::steady_clock::now() > shutdownDeadline_) {
        for (auto& c : contexts_) c->stop();
        return;
    }
    sweepTimer_.expires_after(std::chrono::milliseconds(10));
    sweepTimer_.async_wait([this](const asio::error_code&) { waitForSessionsToEnd(); });
}

}  // namespace gameserver
