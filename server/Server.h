#pragma once
// quillon-server: accepts connections, owns the zones and the sessions, closes
// sessions that stay silent or do not log in in time, and shuts down cleanly on
// SIGINT and SIGTERM, telling every client the reason.
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Config.h"
#include "server/LogThrottle.h"
#include "server/Zone.h"

namespace gameserver {

class Session;
class ServerStore;

// How long a frame given to Session::deliverLater() may wait for its write.
inline constexpr std::chrono::milliseconds kLaterWriteInterval{5};

class Server {
public:
    Server(ServerOptions options, const ServerConfig& config);
    ~Server();

    // Binds, prints the port, serves until a signal arrives; returns the exit code.
    int run();
    // Before run(): who is told of every game's start, accepted step and result
    // (see MatchObserver.h); not owned, must outlive the server.
    void setMatchObserver(MatchObserver* observer);
    // Before run(): where session tokens are issued and redeemed (the
    // database of --data-dir); without it logins get no token.
    void setTokenStore(ServerStore* store) { tokens_ = store; }
    ServerStore* tokenStore() const { return tokens_; }

    // For sessions.
    Zone* zone(const std::string& name);
    const ServerOptions& options() const { return options_; }
    void sessionEnded(std::int32_t id);
    // Any thread: the session has frames to write at the next tick.
    void writeLater(std::shared_ptr<Session> session);
    void info(const std::string& line) const;  // silenced by --quiet
    void warning(const std::string& line) const;

private:
    void accept();
    // Past the connection limit: the bye "server full", then the socket is
    // read until the client closes it (or kByeFlushTimeout), since closing it
    // with the client's hello unread would reset the connection and may
    // destroy the bye before the client reads it.
    void refuse(asio::ip::tcp::socket socket);
    void onAccepted(const asio::error_code& ec, asio::ip::tcp::socket socket);
    void sweep();
    void flushCounts();
    void writeLaterTick();
    void shutdown(CloseReason reason);
    void waitForSessionsToEnd();
    std::size_t raiseOpenFileLimit();

    ServerOptions options_;
    // One single-threaded io_context per network thread; sessions are spread
    // over them. io_ (the first) also runs the listener, the sweep and signals.
    std::vector<std::unique_ptr<asio::io_context>> contexts_;
    asio::io_context& io_;
    std::size_t nextContext_ = 0;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer sweepTimer_;
    asio::steady_timer countsTimer_;
    asio::steady_timer laterTimer_;
    std::mutex laterMutex_;
    std::vector<std::shared_ptr<Session>> later_;  // under laterMutex_
    asio::signal_set signals_;
    std::map<std::string, std::unique_ptr<Zone>> zones_;
    std::map<std::string, RefereeSettings> referees_;
    ServerStore* tokens_ = nullptr;

    std::mutex sessionsMutex_;
    std::unordered_map<std::int32_t, std::shared_ptr<Session>> sessions_;
    std::int32_t nextSessionId_ = 1;
    std::size_t connectionLimit_ = 0;
    int reserveFd_ = -1;            // given up to accept-and-close when out of descriptors
    std::atomic<int> refusing_{0};  // refused sockets waiting for their client to close
    LogThrottle refusals_;
    std::atomic<bool> stopping_{false};
    std::chrono::steady_clock::time_point shutdownDeadline_;
};

}  // namespace gameserver
