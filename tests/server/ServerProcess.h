#pragma once
// Test support: a real quillon-server on a loopback port, a raw socket that
// speaks frames by hand, and bounded waits that pump client events.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gameserver/client/Client.h"
#include "gameserver/protocol/Frame.h"
#include "gameserver/protocol/Messages.h"

extern char** environ;

namespace testing_support {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Polls `done` until it holds or the time is up; pumps the clients meanwhile.
inline bool waitUntil(const std::function<bool()>& done,
                      std::initializer_list<gameserver::Client*> clients = {},
                      Clock::duration timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        for (auto* c : clients) c->processEvents();
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
}

// How to start a server.
struct ServerLaunch {
    std::vector<std::string> args{};
    std::vector<std::string> launcher{};  // runs the server through another program (e.g. prlimit)
    std::string binary = QUILLON_SERVER_BIN;
    bool shippedConfig = true;  // passes --config with the shipped zones
};

class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extraArgs = {},
                           std::vector<std::string> launcher = {})
        : ServerProcess(ServerLaunch{std::move(extraArgs), std::move(launcher)}) {}
    // Waits until the server listens or has exited (a start that fails).
    explicit ServerProcess(const ServerLaunch& launch) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {launch.binary, "--port", "0"};
        if (launch.shippedConfig) {
            args.push_back("--config");
            args.push_back(QUILLON_SERVER_CONFIG);
        }
        args.insert(args.end(), launch.args.begin(), launch.args.end());
        args.insert(args.begin(), launch.launcher.begin(), launch.launcher.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        fd_ = out[0];
        reader_ = std::thread([this] { readOutput(); });
        const auto line = waitForLine("listening on port ", 10s);
        if (line) port_ = std::stoi(line->substr(line->find("port ") + 5));
    }
    ~ServerProcess() {
        stop(SIGKILL);
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    bool running() const { return pid_ > 0 && port_ > 0; }

    // Sends the signal and waits for the exit; returns the exit status.
    int stop(int signal = SIGTERM) {
        if (pid_ <= 0) return exitStatus_;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitStatus_;
    }

    // Freezes the server (SIGSTOP) and lets it go on (SIGCONT): while frozen, the
    // kernel still accepts connections, but nothing is answered.
    void freeze() {
        if (pid_ > 0) kill(pid_, SIGSTOP);
    }
    void thaw() {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }

    // The exit status of a server that stops by itself (a failed start, --help),
    // or nothing if it is still running after `timeout`.
    std::optional<int> waitForExit(Clock::duration timeout = 10s) {
        {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, timeout, [&] { return eof_; })) return std::nullopt;
        }
        return stop(0);  // it has closed its output: only the exit status is left to take
    }
    // Everything the server printed so far, one line after the other.
    std::string output() {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const auto& l : lines_) all += l + "\n";
        return all;
    }

    std::optional<std::string> waitForLine(const std::string& part, Clock::duration timeout) {
        std::unique_lock lock(mutex_);
        std::optional<std::string> found;
        cv_.wait_for(lock, timeout, [&] {
            for (const auto& l : lines_)
                if (l.find(part) != std::string::npos) {
                    found = l;
                    return true;
                }
            return eof_;
        });
        return found;
    }

private:
    void readOutput() {
        std::string pending;
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                // QUILLON_SERVER_ECHO=1 shows the server's output (sanitizer reports).
                static const bool echo = std::getenv("QUILLON_SERVER_ECHO") != nullptr;
                if (echo) std::fprintf(stderr, "server: %s\n", pending.substr(0, nl).c_str());
                std::lock_guard lock(mutex_);
                lines_.push_back(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                cv_.notify_all();
            }
        }
        std::lock_guard lock(mutex_);
        eof_ = true;
        cv_.notify_all();
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int port_ = 0;
    int exitStatus_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    bool eof_ = false;
};

// A blocking loopback socket for sending hand-made bytes.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawConnection() {
        if (fd_ >= 0) close(fd_);
    }
    bool connected() const { return connected_; }

    bool sendBytes(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool send(const gameserver::ClientMessage& m) { return sendBytes(gameserver::encodeFrame(m)); }
    bool sendJson(const std::string& json) { return sendBytes(gameserver::encodeFrame(json)); }

    // Next message from the server, or nothing on close, error or time-out.
    std::optional<gameserver::ServerMessage> next(Clock::duration timeout = 5s) {
        const auto deadline = Clock::now() + timeout;
        std::string payload;
        for (;;) {
            if (decoder_.next(payload) == gameserver::FrameDecoder::Status::Frame) {
                auto d = gameserver::decodeServerMessage(payload);
                if (!d.ok()) return std::nullopt;
                if (auto* b = std::get_if<gameserver::msg::Bye>(&d.value())) bye_ = b->reason;
                return d.value();
            }
            if (!fill(deadline)) return std::nullopt;
        }
    }
    // Next message of type T, skipping others.
    template <class T>
    std::optional<T> nextOf(Clock::duration timeout = 5s) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            auto m = next(deadline - Clock::now());
            if (!m) return std::nullopt;
            if (auto* t = std::get_if<T>(&*m)) return *t;
        }
        return std::nullopt;
    }
    // True once the server has closed the connection (reads everything first).
    bool waitClosed(Clock::duration timeout = 5s) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (!fill(deadline)) return closed_;
        }
        return false;
    }
    // Reason of the last bye seen (after next/nextOf/waitClosed).
    std::string lastBye() {
        std::string payload, reason;
        while (decoder_.next(payload) == gameserver::FrameDecoder::Status::Frame) {
            auto d = gameserver::decodeServerMessage(payload);
            if (d.ok())
                if (auto* b = std::get_if<gameserver::msg::Bye>(&d.value())) reason = b->reason;
        }
        return reason.empty() ? bye_ : reason;
    }

    // Hello, login and optionally a join; returns the user id.
    std::int32_t loginAs(const std::string& name, const std::string& zone,
                         const std::string& room = "") {
        send(gameserver::msg::Hello{});
        if (!nextOf<gameserver::msg::Welcome>()) return -1;
        send(gameserver::msg::Login{name, "", zone});
        auto ok = nextOf<gameserver::msg::LoginOk>();
        if (!ok) return -1;
        if (!room.empty()) {
            send(gameserver::msg::JoinRoom{room});
            if (!nextOf<gameserver::msg::RoomJoined>()) return -1;
        }
        return ok->user.id;
    }

private:
    bool fill(Clock::time_point deadline) {
        if (closed_) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        decoder_.feed(buf, static_cast<std::size_t>(n));
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string bye_;
    gameserver::FrameDecoder decoder_;
};

}  // namespace testing_support
