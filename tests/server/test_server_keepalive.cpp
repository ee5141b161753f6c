// The client library's keep-alive against a real server: players who only
// wait keep their seats and their connections, and a client that really
// falls silent (its process stopped) is marked away.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ServerProcess.h"
#include "TestClient.h"

using namespace testing_support;
namespace msg = gameserver::msg;

namespace {

// The referee tells a version-1 client of its opponent's seat in warnings.
constexpr const char* kAway = "your opponent is away";
constexpr const char* kBack = "your opponent is back";

bool warned(const TestClient& c, const std::string& part) {
    return std::any_of(c.warnings.begin(), c.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

std::string allWarnings(const TestClient& c) {
    std::string all;
    for (const auto& w : c.warnings) all += "  " + w + "\n";
    return all;
}

gameserver::VarList step(int fc, int fr, int tc, int tr) {
    return {{"turn", 0}, {"fromcol", fc}, {"fromrow", fr}, {"colAt", tc}, {"rowAt", tr}};
}

// keepalive_peer in a process of its own; its output is read line by line.
class PeerProcess {
public:
    PeerProcess(int port, const std::string& zone, const std::string& room, const std::string& name,
                double keepAliveSeconds) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {
            QUILLON_KEEPALIVE_PEER_BIN,      std::to_string(port), zone, room, name,
            std::to_string(keepAliveSeconds)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        fd_ = out[0];
    }
    ~PeerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGCONT);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }
    // Waits for a line of its output holding `part`, pumping `pump` meanwhile.
    bool waitForLine(const std::string& part, gameserver::Client& pump, Clock::duration timeout) {
        return waitUntil(
            [&] {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 0) > 0) {
                    char buf[512];
                    const ssize_t n = read(fd_, buf, sizeof buf);
                    if (n > 0) output_.append(buf, static_cast<std::size_t>(n));
                }
                return output_.find(part) != std::string::npos;
            },
            {&pump}, timeout);
    }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

}  // namespace

// Two players in a game who send nothing for longer than the seat silence and
// the idle time-out together: their clients ping by themselves, so neither is
// marked away nor cut, and the game goes on. That the silence was long
// enough is the server's own word: a silent raw seat of another game, which
// entered after them, is marked away and cut meanwhile.
TEST(KeepAlive, WaitingPlayersKeepTheirSeatsAndConnectionsPastTheSilenceAndTheIdleTimeOut) {
    ServerProcess server{{"--seat-silence", "2", "--idle-timeout", "3", "--grace", "600"}};
    ASSERT_TRUE(server.running());
    TestClient white, black, control;
    for (TestClient* c : {&white, &black, &control}) c->keepAliveSeconds = 0.2;
    ASSERT_FALSE(white.connectAndLogin(server.port(), "White").empty());
    ASSERT_TRUE(white.join("Room 1"));
    ASSERT_FALSE(black.connectAndLogin(server.port(), "Black").empty());
    ASSERT_TRUE(black.join("Room 1"));
    ASSERT_TRUE(waitUntil([&] { return warned(white, "game begins"); }, {&white.client}));

    // The control game: a library client and a raw seat that never speaks.
    ASSERT_FALSE(control.connectAndLogin(server.port(), "Control").empty());
    ASSERT_TRUE(control.join("Room 2"));
    RawConnection silent(server.port());
    ASSERT_GT(silent.loginAs("Silent", kGameZone, "Room 2"), 0);

    // From here on only the keep-alives go out. Waits are for the server's
    // news, with bounds far past the time-outs.
    const auto pumpAll = {&white.client, &black.client, &control.client};
    ASSERT_TRUE(waitUntil([&] { return warned(control, kAway); }, pumpAll, 120s))
        << "the silent seat was never marked away:\n"
        << allWarnings(control);
    ASSERT_TRUE(silent.waitClosed(120s)) << "the idle time-out never cut the silent seat";
    EXPECT_EQ(silent.lastBye(), "idle");
    // The silent seat entered after the two players: both have been silent longer.
    for (TestClient* c : {&white, &black}) {
        c->client.processEvents();
        EXPECT_FALSE(warned(*c, kAway)) << allWarnings(*c);
        EXPECT_EQ(c->count<gameserver::ConnectionLostEvent>(), 0u);
        EXPECT_TRUE(c->client.isConnected());
    }
    EXPECT_FALSE(warned(control, "game over")) << "the control game must still wait its grace";

    // The game goes on: white's opening step reaches black.
    const auto before = black.count<gameserver::UserVariablesUpdateEvent>();
    white.client.setUserVariables(step(4, 3, 4, 2));
    ASSERT_TRUE(
        waitUntil([&] { return black.count<gameserver::UserVariablesUpdateEvent>() > before; },
                  {&white.client, &black.client}, 30s));
    EXPECT_FALSE(warned(white, "refused")) << allWarnings(white);
    // The server closed the silent seat's connection and no other.
    const std::string log = server.output();
    const auto firstClose = log.find("closing connection");
    ASSERT_NE(firstClose, std::string::npos) << log;
    EXPECT_EQ(log.find("closing connection", firstClose + 1), std::string::npos) << log;
}

// The keep-alive comes from the client's own thread, not from the caller's
// loop: a whole stopped process is silent, and its seat is marked away; when
// it goes on, its keep-alive brings the seat back without a request.
TEST(KeepAlive, AStoppedClientProcessIsMarkedAwayAndComesBackWhenItGoesOn) {
    ServerProcess server{{"--seat-silence", "2", "--grace", "600"}};
    ASSERT_TRUE(server.running());
    TestClient white;
    white.keepAliveSeconds = 0.2;
    ASSERT_FALSE(white.connectAndLogin(server.port(), "White").empty());
    ASSERT_TRUE(white.join("Room 1"));
    PeerProcess black(server.port(), kGameZone, "Room 1", "Black", 0.2);
    ASSERT_TRUE(black.waitForLine("joined Room 1", white.client, 60s)) << black.output();
    ASSERT_TRUE(waitUntil([&] { return warned(white, "game begins"); }, {&white.client}, 30s));

    black.signal(SIGSTOP);
    ASSERT_TRUE(waitUntil([&] { return warned(white, kAway); }, {&white.client}, 120s))
        << allWarnings(white);
    black.signal(SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return warned(white, kBack); }, {&white.client}, 120s))
        << allWarnings(white);
    EXPECT_FALSE(warned(white, "game over")) << allWarnings(white);
}
