/*
 * Serves canned HTTP replies from one background thread, so that a test can drive a real client
 * and then look at what was sent. The constructor opens the port and starts serve(), which takes
 * one connection at a time and passes it to handle(); that reads a whole request, records it and
 * sends the reply chosen by its path. The record is shared with the test's thread under m_, and
 * stop_ ends the loops when the object is destroyed.
 */
#pragma once
// A one-thread HTTP server on a loopback port for the boot's web requests:
// each path answers with its own status and text, or not at all (a silent
// path holds the connection until the client closes it). Every request's path
// and body are recorded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttp {
public:
    struct Reply {
        int status = 200;
        std::string text = "ok";
        bool silent = false;
    };
    struct Request {
        std::string path;
        std::string body;
    };

    explicit LoopbackHttp(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one at bind;
        // getsockname then tells which, for base() to report.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttp() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets the loop look at stop_ again while no client connects, so the
            // join in the destructor is not held up.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            handle(c);
            ::close(c);
        }
    }
    void handle(int c) {
        std::string req;
        std::size_t need = std::string::npos;
        char buf[4096];
        while (!stop_ && (need == std::string::npos || req.size() < need)) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, static_cast<std::size_t>(n));
            const auto end = req.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                std::size_t length = 0;
                const auto cl = req.find("Content-Length: ");
                if (cl != std::string::npos && cl < end) length = std::stoul(req.substr(cl + 16));
                // The request is complete at header end, blank line and body together: headers
                // ending at offset 100 with a length of 20 give 100 + 4 + 20 = 124 bytes. Without
                // a length the body counts as empty.
                need = end + 4 + length;
            }
        }
        const auto end = req.find("\r\n\r\n");
        const auto pathStart = req.find(' ') + 1;
        // In "POST /r HTTP/1.1" the path starts at 5 and the next space is at 7, which gives "/r".
        const std::string path = req.substr(pathStart, req.find(' ', pathStart) - pathStart);
        {
            // Recorded before the reply goes out, so a client that has its answer can count on
            // finding the request in requests().
            std::lock_guard<std::mutex> lock(m_);
            requests_.push_back({path, end == std::string::npos ? "" : req.substr(end + 4)});
        }
        const auto found = replies_.find(path);
        const Reply reply = found == replies_.end() ? Reply{404, "no such path"} : found->second;
        if (reply.silent) {  // say nothing until the client gives up
            // Bytes that still arrive are dropped. Further connections wait meanwhile, since this
            // is the thread that accepts them.
            while (!stop_) {
                pollfd q{c, POLLIN, 0};
                char byte;
                if (::poll(&q, 1, 20) > 0 && ::recv(c, &byte, 1, 0) <= 0) return;
            }
            return;
        }
        std::ostringstream out;
        out << "HTTP/1.1 " << reply.status << " Status\r\nContent-Length: " << reply.text.size()
            << "\r\nConnection: close\r\n\r\n"
            << reply.text;
        const std::string s = out.str();
        ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
    }

    std::map<std::string, Reply> replies_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<Request> requests_;
};
