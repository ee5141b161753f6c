/*
 * Checks form posting and address opening end to end: requests go over real loopback sockets, and
 * the opener is a real child process. A LoopbackServer answers from its own thread, while the test
 * thread drives the client through finish(), which calls update() until the request reports done.
 * The server records a request under a mutex before it answers, so a test that has seen the reply
 * can read bodies() and heads() at once. A server built with answer false keeps the connection
 * open in silence, which is how the time-out and cancellation cases are made.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebBrowser.h"

using namespace engine;

// A one-thread HTTP server on a loopback port that records request bodies
// and answers with a fixed status, or never answers (time-outs).
class LoopbackServer {
public:
    explicit LoopbackServer(int status = 200, std::string reply = "ok", bool answer = true)
        : status_(status), reply_(std::move(reply)), answer_(answer) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so test runs side by side do not collide;
        // getsockname() below reads back the number that url() puts in the address.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The thread starts last, in the body, because serve() uses stop_, m_ and the vectors, and
        // members declared after thread_ are not yet built while the initialiser list runs.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // The flag goes up before the join, since each loop in serve() tests it and polls for at
        // most 50 ms at a time; otherwise a silent server would hold its connection for ever and
        // the join would not return.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path = "/Statistiques/Register") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> l(m_);
        return bodies_;
    }
    std::vector<std::string> heads() {
        std::lock_guard<std::mutex> l(m_);
        return heads_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[4096];
            // npos means that the blank line ending the head has not arrived. A request may come
            // in several pieces, so the total is worked out once and compared with what has been
            // gathered after each recv().
            std::size_t need = std::string::npos;
            while (!stop_) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 50) <= 0) continue;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
                const auto end = req.find("\r\n\r\n");
                if (end != std::string::npos && need == std::string::npos) {
                    std::size_t length = 0;
                    const auto cl = req.find("Content-Length: ");
                    // 16 is the length of the header name with its colon and space. With the blank
                    // line at offset 120 and a length of 3, need becomes 120 + 4 + 3 = 127 bytes;
                    // without the header only the head is awaited.
                    if (cl != std::string::npos) length = std::stoul(req.substr(cl + 16));
                    need = end + 4 + length;
                }
                if (need != std::string::npos && req.size() >= need) break;
            }
            // Searched again because the loop can also end on a closed connection or on stop_,
            // with no full head: then the whole input counts as head and the body is empty.
            const auto end = req.find("\r\n\r\n");
            {
                std::lock_guard<std::mutex> l(m_);
                heads_.push_back(req.substr(0, end));
                bodies_.push_back(end == std::string::npos ? "" : req.substr(end + 4));
            }
            if (answer_) {
                std::ostringstream out;
                out << "HTTP/1.1 " << status_ << " Status\r\nContent-Length: " << reply_.size()
                    << "\r\nConnection: close\r\n\r\n"
                    << reply_;
                const std::string s = out.str();
                ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
            } else {
                while (!stop_) ::poll(nullptr, 0, 20);  // hold the line, say nothing
            }
            ::close(c);
        }
    }
    int status_;
    std::string reply_;
    bool answer_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<std::string> bodies_, heads_;
};

// Advances the client as the frame loop would until the request ends.
void finish(HttpClient& client, const std::shared_ptr<HttpRequest>& r) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->done() && std::chrono::steady_clock::now() < giveUp) {
        client.update();
        ::poll(nullptr, 0, 1);
    }
    // A fatal assertion leaves only this function, so the calling test carries on with its own
    // checks after a failure here.
    ASSERT_TRUE(r->done());
}

TEST(HttpForm, EncodesFieldsInOrder) {
    EXPECT_EQ(HttpClient::encodeForm({{"model", "Pixel 7"}, {"a&b", "x=y"}, {"empty", ""}}),
              "model=Pixel%207&a%26b=x%3Dy&empty=");
    // The accented letter is two bytes in UTF-8, C3 A9, and each is escaped by itself; a plus sign
    // must become %2B because form decoders read a bare one as a space.
    EXPECT_EQ(HttpClient::urlEncode("caf\u00e9 100%+~._-"), "caf%C3%A9%20100%25%2B~._-");
}

TEST(HttpForm, PostsFieldsInOrderAndReadsTheReply) {
    LoopbackServer server(200, "registered");
    HttpClient client;
    int completions = 0;
    auto r = client.postForm(
        server.url(), {{"model", "X 1"}, {"type", "Desktop"}, {"application", "Quillon V4"}});
    auto sub = r->completed.subscribe([&](const HttpRequest&) { ++completions; });
    EXPECT_FALSE(r->done()) << "posting never blocks";
    finish(client, r);
    EXPECT_EQ(r->status(), 200);
    EXPECT_FALSE(r->networkError());
    EXPECT_EQ(r->text(), "registered");
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(server.bodies().size(), 1u);
    EXPECT_EQ(server.bodies()[0], "model=X%201&type=Desktop&application=Quillon%20V4");
    EXPECT_NE(server.heads()[0].find("POST /Statistiques/Register"), std::string::npos);
    EXPECT_NE(server.heads()[0].find("application/x-www-form-urlencoded"), std::string::npos);
}

TEST(HttpForm, AnHttpErrorIsAReplyNotANetworkError) {
    LoopbackServer server(500, "server broke");
    HttpClient client;
    auto r = client.postForm(server.url(), {{"k", "v"}});
    finish(client, r);
    EXPECT_EQ(r->status(), 500);
    EXPECT_FALSE(r->networkError());
    EXPECT_EQ(r->text(), "server broke");
}

TEST(HttpForm, RefusedConnectionGivesNetworkErrorText) {
    int port = 0;
    {
        LoopbackServer gone;  // a port that was free a moment ago and is closed now
        // 17 characters precede the port. A port of four digits takes the slash along, as in
        // 8080/, and stoi() stops there.
        port = std::stoi(gone.url().substr(17, 5));
    }
    HttpClient client;
    auto r = client.postForm("http://127.0.0.1:" + std::to_string(port) + "/x", {{"k", "v"}});
    finish(client, r);
    EXPECT_TRUE(r->networkError());
    EXPECT_EQ(r->status(), 0);
    EXPECT_FALSE(r->error().empty());
}

TEST(HttpForm, SilentServerTimesOut) {
    LoopbackServer server(200, "", false);
    HttpClient client;
    const auto t0 = std::chrono::steady_clock::now();
    auto r = client.postForm(server.url(), {{"k", "v"}}, 300);
    finish(client, r);
    EXPECT_TRUE(r->networkError());
    EXPECT_NE(r->error().find("imed out"), std::string::npos) << r->error();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

TEST(HttpForm, ANonPositiveTimeOutIsTheDefaultAndAGoneClientEndsItsRequests) {
    LoopbackServer server(200, "", false);
    // Declared outside the block so that the request outlives its client and can be inspected
    // afterwards.
    std::shared_ptr<HttpRequest> r;
    int completions = 0;
    {
        HttpClient client;
        r = client.postForm(server.url(), {{"k", "v"}}, 0);
        auto sub = r->completed.subscribe([&](const HttpRequest&) { ++completions; });
        for (int i = 0; i < 100 && !r->done(); ++i) {
            client.update();
            ::poll(nullptr, 0, 1);
        }
        EXPECT_FALSE(r->done()) << "0 asks for the default time-out, not an instant one: "
                                << r->error();
        EXPECT_EQ(client.pending(), 1u);
    }
    EXPECT_TRUE(r->done()) << "a request whose client is gone never ends otherwise";
    EXPECT_TRUE(r->networkError());
    EXPECT_NE(r->error().find("cancelled"), std::string::npos) << r->error();
    EXPECT_EQ(completions, 0) << "no handler runs from the client's destruction";
}

TEST(HttpForm, OnlyWebAddressesAreRequested) {
    HttpClient client;
    LogCapture log;
    for (const char* bad : {"file:///etc/passwd", "ftp://host/x", "gopher://h", "http://",
                            "https:///path", "http://host/a b", "javascript:alert(1)", ""}) {
        // A refused address comes back already done, without a single update(), and leaves nothing
        // pending.
        auto r = client.postForm(bad, {{"k", "v"}});
        EXPECT_TRUE(r->done()) << bad;
        EXPECT_TRUE(r->networkError()) << bad;
    }
    EXPECT_EQ(client.pending(), 0u);
    EXPECT_TRUE(HttpClient::isWebAddress("HTTPS://example.org/x?y=1"));
}

TEST(WebBrowser, StartsTheOpenerWithoutAShellAndTheAddressAsOneArgument) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quillon-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "opener";
    const fs::path out = dir / "args";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string saved = WebBrowser::opener();
    WebBrowser::setOpener(script.string());

    // A shell would split this at the semicolon, pipe and ampersand and run the parts in $( ) and
    // backquotes; here it must arrive byte for byte.
    const std::string url = "https://example.org/a?b=1&c=$(id);d|e`id`&f='q'";
    const pid_t pid = WebBrowser::open(url, false);
    ASSERT_GT(pid, 0);
    int status = 0;
    // The child is awaited before the file is read, as its output is complete only once it has
    // exited.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);

    LogCapture log;
    EXPECT_EQ(WebBrowser::open("file:///etc/passwd", false), -1);
    // An opener would take this for an option, not an address.
    EXPECT_EQ(WebBrowser::open("--help", false), -1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "only http and https"));
    WebBrowser::setOpener(saved);
    fs::remove_all(dir);
}
