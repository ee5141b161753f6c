#pragma once
// One client connection. Its socket belongs to one single-threaded
// io_context, which serialises all of the session's socket work (the
// session's strand); other threads only hand it frames (deliver) or ask it to
// close. One write is in
// flight at a time with a bounded queue behind it; a client that does not read
// its frames is cut off once the queue passes the bound.
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gameserver/protocol/Frame.h"
#include "gameserver/protocol/Limits.h"
#include "gameserver/protocol/Messages.h"
#include "server/Zone.h"

namespace gameserver {

class Server;

class Session : public Peer, public std::enable_shared_from_this<Session> {
public:
    using Clock = std::chrono::steady_clock;

    Session(Server& server, asio::ip::tcp::socket socket, std::int32_t id);
    ~Session() override;

    void start();
    // Any thread. Queues the frame; a full queue cuts the connection.
    void deliver(const SharedFrame& frame) override;
    // Any thread. Queues the frame; the write starts at the server's next
    // tick (kLaterWriteInterval) unless another frame starts it before.
    void deliverLater(const SharedFrame& frame) override;
    // Called by the server's tick: writes what deliverLater() queued.
    void writeLaterFrames();
    std::int32_t peerId() const override { return id_; }
    int protocolVersion() const override { return version_.load(std::memory_order_relaxed); }
    Clock::time_point lastHeard() const override { return lastActivity(); }
    // Any thread: sends a "bye" with the reason, then closes once it is written.
    void closeWithReason(CloseReason reason);

    // Read by the server's sweep (any thread).
    bool loggedIn() const { return loggedIn_.load(std::memory_order_relaxed); }
    Clock::time_point lastActivity() const {
        return Clock::time_point(Clock::duration(lastActivity_.load(std::memory_order_relaxed)));
    }
    Clock::time_point loginClockStart() const {
        return Clock::time_point(Clock::duration(loginStart_.load(std::memory_order_relaxed)));
    }
    bool closing() const { return closingSince_.load(std::memory_order_relaxed) != 0; }
    // A bye that could not be written within two seconds (the peer does not read).
    bool stuckClosing(Clock::time_point now) const;
    void forceClose();  // any thread

private:
    void waitReadable();
    void onReadable(const asio::error_code& ec);
    bool handleFrame(const std::string& payload);  // false: the session is closing
    void handle(const ClientMessage& message);
    // Logs in as `name`; `proven` when a session token proved it (Resume).
    void login(Zone& zone, const std::string& name, const std::string& proven);
    void sendNow(const ServerMessage& message);
    void enqueue(const SharedFrame& frame, bool now);
    bool admitRequest();
    void startWriteLocked();
    void writeSome();
    void onWritten(const asio::error_code& ec);
    // Logs the end (`detail` says more than the reason, if given), takes the
    // user out of the zone, sends the bye and closes once it is written.
    void fail(CloseReason reason, const std::string& detail = {});
    void teardown();

    Server& server_;
    asio::ip::tcp::socket socket_;
    asio::any_io_executor executor_;  // single-threaded: acts as the session's strand
    const std::int32_t id_;
    std::string remote_;
    FrameDecoder decoder_;

    std::mutex outMutex_;
    std::deque<SharedFrame> queue_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool writeLater_ = false;  // the server's tick is to start the write
    bool closeAfterFlush_ = false;
    bool closed_ = false;  // no more frames accepted
    std::vector<SharedFrame> inFlight_;

    // Strand-only state.
    bool greeted_ = false;
    bool tornDown_ = false;
    bool closing_ = false;  // a bye is queued; nothing more is read
    std::shared_ptr<User> user_;
    Zone* zone_ = nullptr;
    double tokens_;
    Clock::time_point lastRefill_;
    bool warned_ = false;

    std::atomic<int> version_{kProtocolVersion};
    std::atomic<bool> loggedIn_{false};
    std::atomic<Clock::rep> lastActivity_;
    std::atomic<Clock::rep> loginStart_;
    std::atomic<Clock::rep> closingSince_{0};
};

}  // namespace gameserver
