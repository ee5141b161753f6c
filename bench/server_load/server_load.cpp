// Load generator for quillon-server: starts the server, opens N loopback
// connections paired two by two in rooms, measures the server's resident
// memory per idle connection, then makes B busy rooms relay user-variable
// updates between partners (each update answers the partner's last one) and
// reports relayed updates per second with p50/p99 latency. One epoll loop per
// generator thread; no thread per connection.
//
// Zones of --zone-size users with preset rooms by default; with --zone-users
// one zone of that many users, in which pairs meet in rooms that the first of
// each pair creates (--host-rooms of them) and the users left over watch the
// zone's lobby, whose view of every room is checked; --via-lobby 1 makes the
// pairs pass through the lobby after their login, as the game's clients do.
//
// --refereed 1 makes the zones' game rooms refereed (as the shipped zones
// are): the busy pairs play whole legal games, prepared beforehand on the
// rules' board, one request in flight per room (each sent once the peer has
// received the one before), and start a new game in the same room when one
// ends (the black seat steps out to a lounge and back). Every step is
// checked by the server's referee; a refused one counts as a failure.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gameserver/protocol/Frame.h"
#include "gameserver/protocol/Messages.h"
#include "rules/board/Board.h"

extern char** environ;
namespace gs = gameserver;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int clients = 10000;
    int busyRooms = 1000;
    double seconds = 5;
    int zoneSize = 100;  // users per zone: room lists and counts are per zone
    int threads = 4;
    int serverThreads = 4;
    int window = 1;        // closed loop: updates in flight per busy room
    double rate = 100000;  // open loop: updates per second offered in all; 0 = closed loop
    int zoneUsers = 0;     // > 0: one zone of host rooms, and `clients` is this
    int hostRooms = -1;    // default: as many as the users make pairs
    bool viaLobby = false;
    bool refereed = false;   // game rooms checked by the server's referee; whole games played
    std::string serverCpus;  // runs the server on these CPUs only (taskset's list)
    std::string dataDir;     // the server keeps its games there (--data-dir)
    std::string sync;        // --sync of the server
    std::string server = QUILLON_SERVER_BIN;  // another build of it, to compare
};

const char* const kLobby = "The Lobby";
const char* const kLounge = "lounge";

// One request of a prepared game: who sends it and the five move variables.
struct ScriptStep {
    int seat = 0;  // 1 white, 2 black
    gs::VarList vars;
};
using Script = std::vector<ScriptStep>;

gs::VarList moveVars(int code, int fc = 0, int fr = 0, int tc = 0, int tr = 0) {
    return {{"turn", code}, {"fromcol", fc}, {"fromrow", fr}, {"colAt", tc}, {"rowAt", tr}};
}

// A whole legal game: each side plays the step that captures most (ties by
// the seed), goes on with a chain while it captures, chooses the first
// pawn of a choice, and ends its turn; until one side has no pawn or no step.
Script prepareGame(unsigned seed) {
    std::mt19937 random(seed);
    Board b;
    b.board = Board::INITIAL_POSITION;
    b.map = Board::LINK_MAP;
    b.updateBoard();
    b.switchPlayer(Board::PAWN_IS_WHITE);
    Script script;
    for (int guard = 0; guard < 4000; ++guard) {
        const int player = b.currentPlayer, other = ~player & 3;
        if (b.countPawn(other) == 0) break;
        if (b.isWaitingCapture) {
            bool chosen = false;
            for (int r = 0; r < Board::rowsCount && !chosen; ++r)
                for (int c = 0; c < Board::colsCount && !chosen; ++c)
                    if (b.board[r][c] & Board::POSITION_IS_WAITING_CAPTURE) {
                        Board copy = b;
                        if (copy.chooseCapture(c, r) != 0) continue;
                        b = copy;
                        script.push_back({player, moveVars(2, 0, 0, c, r)});
                        chosen = true;
                    }
            continue;
        }
        int best = -1;
        Board after;
        gs::VarList vars;
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) {
                if ((b.board[r][c] & Board::MASK_PAWN) != static_cast<uint32_t>(player)) continue;
                for (int k = 0; k < 8; ++k) {
                    Board copy = b;
                    const Vector2 to =
                        Board::computeInverseDirection(c, r, static_cast<uint8_t>(1 << k));
                    const int tc = static_cast<int>(to.x), tr = static_cast<int>(to.y);
                    if (copy.move(c, r, tc, tr) != 0) continue;
                    const int taken = b.countPawn(other) - copy.countPawn(other) +
                                      (copy.isWaitingCapture ? 1 : 0);
                    const int score = taken * 100 + static_cast<int>(random() % 100);
                    if (score > best) {
                        best = score;
                        after = copy;
                        vars = moveVars(0, c, r, tc, tr);
                    }
                }
            }
        if (best >= 0 && !(b.moveCount > 0 && best < 100)) {
            b = after;
            script.push_back({player, vars});
            continue;
        }
        if (b.moveCount == 0) break;  // no step at a turn's start: the game was over
        b.switchPlayer();
        script.push_back({player, moveVars(1)});
        bool any = false;
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c)
                if ((b.board[r][c] & Board::MASK_PAWN) == b.currentPlayer && b.canStepFrom(c, r))
                    any = true;
        if (!any) break;
    }
    return script;
}
std::vector<Script> gScripts;

// CPU seconds (user + system) used by a process so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoul(f);
        if (i == 15) stime = std::stoul(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct Conn {
    int fd = -1;
    int index = 0;
    std::int32_t userId = 0;
    bool joined = false;
    bool partnerIn = false;
    bool busy = false;
    gs::FrameDecoder decoder;
    std::string out;
    bool waitsToWrite = false;
    std::array<std::int64_t, 16> sentAt{};
    std::int32_t nextValue = 0;
    // One zone of host rooms.
    std::string room;      // the pair's room; empty for a watcher of the lobby
    bool host = false;     // creates the room, then lets its partner in
    bool watcher = false;  // stays in the lobby and follows every room's count
    std::unordered_map<std::int32_t, std::int32_t> counts;  // a watcher's view, by room id
    std::int32_t lobbyId = 0;
    int fullRooms = 0;  // rooms other than the lobby seen with two users
    bool settled = false;
    // --refereed: the pair's game, kept by its even-numbered connection.
    std::string gameRoom;
    int seat = 0;  // from the game's start
    int startsSeen = 0;
    const Script* script = nullptr;
    std::size_t pos = 0;
    std::int64_t stepSentAt = 0;
};

struct Worker {
    int epfd = -1;
    std::vector<Conn*> conns;
    std::vector<std::int64_t> latencies;
    std::atomic<long> relayed{0};
    std::atomic<int> joined{0};
    std::atomic<int> failed{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> busyPhase{false};
    std::atomic<bool> stop{false};
    std::atomic<int> settled{0};  // watchers that see every room full
    std::atomic<long> refused{0};
    std::atomic<long> games{0};
    int roomsToSee = 0;
    double rate = 0;  // this worker's share of the offered load
};

void flush(Worker& w, Conn& c) {
    // Waits for writability only while bytes are left over: changing the
    // registration at every send would cost a system call each time.
    auto want = [&](bool out) {
        if (out == c.waitsToWrite) return;
        c.waitsToWrite = out;
        epoll_event ev{EPOLLIN | (out ? EPOLLOUT : 0u), {.ptr = &c}};
        epoll_ctl(w.epfd, EPOLL_CTL_MOD, c.fd, &ev);
    };
    while (!c.out.empty()) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) want(true);
        return;
    }
    want(false);
}

void sendUpdate(Worker& w, Conn& c) {
    const std::int32_t v = c.nextValue++;
    c.sentAt[static_cast<std::size_t>(v) % c.sentAt.size()] = nowNs();
    c.out += gs::encodeFrame(gs::ClientMessage{gs::msg::SetUserVariables{
        {{"turn", v}, {"fromcol", 1}, {"fromrow", 2}, {"colAt", 3}, {"rowAt", 4}}}});
    flush(w, c);
}

// A watcher's view of one room's count.
void seeCount(Worker& w, Conn& c, std::int32_t room, std::int32_t count) {
    if (room == c.lobbyId) return;
    std::int32_t& known = c.counts[room];
    c.fullRooms += (count == 2) - (known == 2);
    known = count;
    if (!c.settled && c.fullRooms == w.roomsToSee) {
        c.settled = true;
        w.settled.fetch_add(1);
    }
}

void watch(Worker& w, Conn& c, const gs::ServerMessage& m) {
    if (auto* list = std::get_if<gs::msg::RoomList>(&m)) {
        for (const auto& r : list->rooms) {
            if (r.name == kLobby) c.lobbyId = r.id;
            seeCount(w, c, r.id, r.userCount);
        }
    } else if (auto* added = std::get_if<gs::msg::RoomAdded>(&m)) {
        seeCount(w, c, added->room.id, added->room.userCount);
    } else if (auto* batch = std::get_if<gs::msg::UserCountChange>(&m)) {
        for (const auto& e : batch->counts) seeCount(w, c, e.room, e.userCount);
    } else if (auto* removed = std::get_if<gs::msg::RoomRemoved>(&m)) {
        seeCount(w, c, removed->room, 0);
        c.counts.erase(removed->room);
    }
}

// The pair's next prepared request, from the seat that plays it.
void sendScripted(Worker& w, std::vector<Conn>& all, Conn& c) {
    Conn& pair = all[static_cast<std::size_t>(c.index & ~1)];
    Conn& other = all[static_cast<std::size_t>(c.index ^ 1)];
    const ScriptStep& step = (*pair.script)[pair.pos];
    Conn& sender = c.seat == step.seat ? c : other;
    pair.stepSentAt = nowNs();
    sender.out += gs::encodeFrame(gs::ClientMessage{gs::msg::SetUserVariables{step.vars}});
    flush(w, sender);
}

void startGame(Worker& w, std::vector<Conn>& all, Conn& c) {
    Conn& pair = all[static_cast<std::size_t>(c.index & ~1)];
    if (pair.startsSeen < 2 || !w.busyPhase.load() || w.stop.load()) return;
    pair.pos = 0;
    sendScripted(w, all, c);
}

void onMessage(Worker& w, std::vector<Conn>& all, Conn& c, const gs::ServerMessage& m, int window) {
    if (c.watcher) watch(w, c, m);
    if (c.busy && !gScripts.empty()) {
        Conn& pair = all[static_cast<std::size_t>(c.index & ~1)];
        if (auto* start = std::get_if<gs::msg::MatchStart>(&m)) {
            c.seat = start->white == c.userId ? 1 : 2;
            if (++pair.startsSeen == 2) startGame(w, all, c);
            return;
        }
        if (auto* r = std::get_if<gs::msg::StepRefused>(&m)) {
            if (w.refused.fetch_add(1) == 0)
                std::fprintf(stderr, "step refused: %s\n", r->reason.c_str());
            return;
        }
        if (auto* u = std::get_if<gs::msg::UserVariablesUpdate>(&m)) {
            if (u->user == c.userId) return;
            if (w.measuring.load(std::memory_order_relaxed)) {
                w.latencies.push_back(nowNs() - pair.stepSentAt);
                w.relayed.fetch_add(1, std::memory_order_relaxed);
            }
            if (++pair.pos < pair.script->size()) {
                if (!w.stop.load(std::memory_order_relaxed)) sendScripted(w, all, c);
                return;
            }
            // Over: black steps out and back in, and the room starts a new game.
            w.games.fetch_add(1, std::memory_order_relaxed);
            pair.startsSeen = 0;
            Conn& black = c.seat == 2 ? c : all[static_cast<std::size_t>(c.index ^ 1)];
            black.out += gs::encodeFrame(gs::ClientMessage{gs::msg::JoinRoom{kLounge}}) +
                         gs::encodeFrame(gs::ClientMessage{gs::msg::JoinRoom{c.gameRoom}});
            flush(w, black);
            return;
        }
        if (auto* j = std::get_if<gs::msg::RoomJoined>(&m)) {
            if (c.joined) return;  // back in after a game: its start follows
            (void)j;
        }
    }
    if (auto* j = std::get_if<gs::msg::RoomJoined>(&m); j && j->room.name == kLounge) return;
    if (auto* ok = std::get_if<gs::msg::LoginOk>(&m)) {
        c.userId = ok->user.id;
    } else if (auto* j = std::get_if<gs::msg::RoomJoined>(&m)) {
        // In a zone of host rooms, the pair's room counts (not the lobby on the way).
        if (!c.room.empty() && j->room.name != c.room) return;
        if (c.watcher && j->room.name != kLobby) return;
        if (!c.joined) w.joined.fetch_add(1);
        c.joined = true;
        c.partnerIn = j->room.users.size() == 2;
        if (c.host) {
            // The room exists and its creator is in: the partner may come.
            Conn& guest = all[static_cast<std::size_t>(c.index ^ 1)];
            guest.out += gs::encodeFrame(gs::ClientMessage{gs::msg::JoinRoom{c.room}});
            flush(w, guest);
        }
    } else if (std::holds_alternative<gs::msg::RoomJoinError>(m) ||
               std::holds_alternative<gs::msg::LoginError>(m) ||
               std::holds_alternative<gs::msg::Bye>(m)) {
        w.failed.fetch_add(1);
    } else if (auto* u = std::get_if<gs::msg::UserVariablesUpdate>(&m)) {
        if (u->user == c.userId || !c.busy || u->vars.empty()) return;  // own echo
        Conn& partner = all[static_cast<std::size_t>(c.index ^ 1)];
        const std::int32_t v = u->vars[0].second;
        const std::int64_t sent =
            partner.sentAt[static_cast<std::size_t>(v) % partner.sentAt.size()];
        if (w.measuring.load(std::memory_order_relaxed)) {
            w.latencies.push_back(nowNs() - sent);
            w.relayed.fetch_add(1, std::memory_order_relaxed);
        }
        if (w.rate == 0 && !w.stop.load(std::memory_order_relaxed)) sendUpdate(w, c);
    }
    (void)window;
}

void runWorker(Worker& w, std::vector<Conn>& all, int window) {
    std::array<epoll_event, 256> events;
    static thread_local char buf[64 * 1024];
    std::string payload;
    bool started = false;
    std::vector<Conn*> senders;
    for (Conn* c : w.conns)
        if (c->busy) senders.push_back(c);
    std::size_t nextSender = 0;
    double owed = 0;
    auto lastPace = Clock::now();
    while (!w.stop.load() || w.busyPhase.load()) {
        if (w.busyPhase.load() && !started) {
            started = true;
            lastPace = Clock::now();
            // Refereed: each pair opens its game.
            if (!gScripts.empty())
                for (Conn* c : senders)
                    if ((c->index % 2) == 0) startGame(w, all, *c);
            // Closed loop: the first of each busy pair opens `window` exchanges.
            if (w.rate == 0 && gScripts.empty())
                for (Conn* c : senders)
                    if ((c->index % 2) == 0)
                        for (int k = 0; k < window; ++k) sendUpdate(w, *c);
        }
        if (started && w.rate > 0 && gScripts.empty() && !senders.empty() && !w.stop.load()) {
            // Open loop: updates go out at the offered rate, both partners in turn.
            const auto now = Clock::now();
            owed += std::chrono::duration<double>(now - lastPace).count() * w.rate;
            lastPace = now;
            while (owed >= 1) {
                sendUpdate(w, *senders[nextSender]);
                nextSender = (nextSender + 1) % senders.size();
                owed -= 1;
            }
        }
        // Paced in steps of a millisecond at most: polling without a wait would
        // take a core from the server when the two share few of them.
        const int n = epoll_wait(w.epfd, events.data(), static_cast<int>(events.size()),
                                 started && w.rate > 0 && gScripts.empty() ? 1 : 20);
        for (int i = 0; i < n; ++i) {
            Conn& c = *static_cast<Conn*>(events[i].data.ptr);
            if (events[i].events & EPOLLOUT) flush(w, c);
            if (!(events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP))) continue;
            for (;;) {
                const ssize_t r = ::recv(c.fd, buf, sizeof buf, 0);
                if (r > 0) {
                    c.decoder.feed(buf, static_cast<std::size_t>(r));
                    if (r < static_cast<ssize_t>(sizeof buf)) break;
                    continue;
                }
                if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    epoll_ctl(w.epfd, EPOLL_CTL_DEL, c.fd, nullptr);
                    w.failed.fetch_add(1);
                }
                break;
            }
            while (c.decoder.next(payload) == gs::FrameDecoder::Status::Frame) {
                // The lists and counts that reach a pair on its way through the
                // lobby are of no use to it: a real client would read them on
                // its own device, not on the machine under test.
                if (!c.watcher &&
                    (payload.rfind("{\"rooms\":", 0) == 0 || payload.rfind("{\"counts\":", 0) == 0))
                    continue;
                auto d = gs::decodeServerMessage(payload);
                if (d.ok()) onMessage(w, all, c, d.value(), window);
            }
        }
        if (w.stop.load() && !w.busyPhase.load()) break;
    }
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (k == "--clients")
            o.clients = static_cast<int>(v);
        else if (k == "--busy-rooms")
            o.busyRooms = static_cast<int>(v);
        else if (k == "--seconds")
            o.seconds = v;
        else if (k == "--zone-size")
            o.zoneSize = static_cast<int>(v);
        else if (k == "--threads")
            o.threads = static_cast<int>(v);
        else if (k == "--server-threads")
            o.serverThreads = static_cast<int>(v);
        else if (k == "--window")
            o.window = static_cast<int>(v);
        else if (k == "--rate")
            o.rate = v;
        else if (k == "--zone-users")
            o.zoneUsers = static_cast<int>(v);
        else if (k == "--host-rooms")
            o.hostRooms = static_cast<int>(v);
        else if (k == "--via-lobby")
            o.viaLobby = v != 0;
        else if (k == "--refereed")
            o.refereed = v != 0;
        else if (k == "--server-cpus")
            o.serverCpus = argv[i + 1];
        else if (k == "--data-dir")
            o.dataDir = argv[i + 1];
        else if (k == "--sync")
            o.sync = argv[i + 1];
        else if (k == "--server")
            o.server = argv[i + 1];
        else
            return false;
    }
    if (o.zoneUsers > 0) {
        o.clients = o.zoneUsers;
        if (o.hostRooms < 0) o.hostRooms = o.clients / 2;
        if (o.hostRooms < 1 || 2 * o.hostRooms > o.clients) return false;
        o.busyRooms = std::min(o.busyRooms, o.hostRooms);
        o.window = std::clamp(o.window, 1, 16);
        return o.threads >= 1 && o.seconds > 0;
    }
    o.clients -= o.clients % 2;
    o.zoneSize = std::max(2, o.zoneSize - o.zoneSize % 2);
    o.window = std::clamp(o.window, 1, 16);
    o.busyRooms = std::min(o.busyRooms, o.clients / 2);
    return o.clients >= 2 && o.threads >= 1 && o.seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o) || (argc % 2) == 0) {
        std::fprintf(stderr,
                     "usage: server_load [--clients N] [--busy-rooms B] [--seconds S] "
                     "[--zone-size Z] [--threads T] [--server-threads T] [--rate R | --rate 0 "
                     "--window W]\n"
                     "       server_load --zone-users N [--host-rooms H] [--via-lobby 0|1] "
                     "[the options above but --clients and --zone-size]\n"
                     "       --refereed 1: the game rooms are refereed and whole games are "
                     "played, one request in flight per room\n"
                     "       --server-cpus LIST runs the server on those CPUs only (as taskset "
                     "-c LIST); --server PATH runs another build of it\n"
                     "       --data-dir DIR [--sync normal|full]: the server writes its games "
                     "to DIR as it plays them\n");
        return 2;
    }
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < static_cast<rlim_t>(o.clients + 64)) {
        std::fprintf(stderr, "open files limit %lu is too low for %d clients\n",
                     static_cast<unsigned long>(lim.rlim_cur), o.clients);
        return 1;
    }

    // Zones of zoneSize users, each with zoneSize/2 two-user rooms; or one zone
    // with a lobby in which users create their rooms.
    const bool oneZone = o.zoneUsers > 0;
    const int zones = oneZone ? 1 : (o.clients + o.zoneSize - 1) / o.zoneSize;
    const int pairUsers = oneZone ? 2 * o.hostRooms : o.clients;
    const int watchers = o.clients - pairUsers;
    char configPath[] = "/tmp/quillon-bench-XXXXXX";
    const int cfd = mkstemp(configPath);
    {
        std::ostringstream cfg;
        cfg << "{\"zones\":[";
        if (oneZone) {
            cfg << "{\"name\":\"z0\",\"userRoomMaxUsers\":2,\"lobby\":\"" << kLobby
                << "\",\"rooms\":[{\"name\":\"" << kLobby
                << "\",\"isGame\":false,\"maxUsers\":" << o.clients << "}]}";
        }
        for (int z = 0; !oneZone && z < zones; ++z) {
            cfg << (z ? "," : "") << "{\"name\":\"z" << z << "\","
                << (o.refereed ? "\"referee\":\"presetRooms\",\"lobby\":\"\"," : "")
                << "\"rooms\":[";
            for (int r = 0; r < o.zoneSize / 2; ++r)
                cfg << (r ? "," : "") << "{\"name\":\"r" << r << "\",\"maxUsers\":2}";
            if (o.refereed)
                cfg << ",{\"name\":\"" << kLounge
                    << "\",\"isGame\":false,\"maxUsers\":" << o.zoneSize << "}";
            cfg << "]}";
        }
        cfg << "]}";
        const std::string text = cfg.str();
        if (write(cfd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
        close(cfd);
    }

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    std::vector<std::string> args = {o.server,
                                     "--port",
                                     "0",
                                     "--config",
                                     configPath,
                                     "--quiet",
                                     "--max-connections",
                                     std::to_string(o.clients + 64),
                                     "--rate-limit",
                                     "1000000",
                                     "--idle-timeout",
                                     "3600",
                                     "--login-timeout",
                                     "120",
                                     "--threads",
                                     std::to_string(o.serverThreads)};
    if (!o.dataDir.empty()) args.insert(args.end(), {"--data-dir", o.dataDir});
    if (!o.sync.empty()) args.insert(args.end(), {"--sync", o.sync});
    if (!o.serverCpus.empty()) args.insert(args.begin(), {"taskset", "-c", o.serverCpus});
    std::vector<char*> argvServer;
    for (auto& a : args) argvServer.push_back(a.data());
    argvServer.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argvServer[0], &fa, nullptr, argvServer.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", o.server.c_str());
        return 1;
    }
    close(pipeFds[1]);
    int port = 0;
    {
        std::string text;
        char c;
        while (port == 0 && read(pipeFds[0], &c, 1) == 1) {
            if (c != '\n') {
                text += c;
                continue;
            }
            if (text.rfind("listening on port ", 0) == 0) port = std::stoi(text.substr(18));
            text.clear();
        }
    }
    std::thread drain([fd = pipeFds[0]] {
        char b[4096];
        while (read(fd, b, sizeof b) > 0) {
        }
    });
    if (port == 0) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }
    const long baseKb = residentKb(pid);

    if (o.refereed) {
        o.rate = 0;  // a game's next request waits for the last one
        o.window = 1;
        if (oneZone) {
            std::fprintf(stderr, "--refereed plays in zones of preset rooms, not --zone-users\n");
            return 2;
        }
        for (unsigned seed = 1; seed <= 64; ++seed) gScripts.push_back(prepareGame(seed));
    }
    std::vector<Conn> all(static_cast<std::size_t>(o.clients));
    std::vector<Worker> workers(static_cast<std::size_t>(o.threads));
    for (auto& w : workers) {
        w.epfd = epoll_create1(EPOLL_CLOEXEC);
        w.rate = o.rate / o.threads;
        w.roomsToSee = oneZone ? o.hostRooms : 0;
    }
    for (int i = 0; i < o.clients; ++i) {
        Conn& c = all[static_cast<std::size_t>(i)];
        c.index = i;
        c.busy = i / 2 < o.busyRooms && i < pairUsers;
        if (!gScripts.empty())
            c.script = &gScripts[static_cast<std::size_t>(i / 2) % gScripts.size()];
        if (oneZone && i < pairUsers) {
            c.room = "h" + std::to_string(i / 2);
            c.host = i % 2 == 0;
        }
        c.watcher = i >= pairUsers;
        workers[static_cast<std::size_t>((i / 2) % o.threads)].conns.push_back(&c);
    }
    std::vector<std::thread> threads;
    for (auto& w : workers) threads.emplace_back([&] { runWorker(w, all, o.window); });

    // The watchers first, so that they see the whole set-up; each guest before
    // its host, which lets it in once the room is there.
    std::vector<int> order;
    for (int i = pairUsers; i < o.clients; ++i) order.push_back(i);
    for (int i = 0; i < pairUsers; i += 2) order.insert(order.end(), {i + 1, i});
    const auto setupStart = Clock::now();
    const double setupCpu0 = cpuSeconds(pid);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        Conn& c = all[static_cast<std::size_t>(i)];
        Worker& w = workers[static_cast<std::size_t>((i / 2) % o.threads)];
        c.fd = connectTo(port);
        if (c.fd < 0) {
            std::fprintf(stderr, "connect %d failed: %s\n", i, std::strerror(errno));
            w.failed.fetch_add(1);
            continue;
        }
        auto frame = [](const gs::ClientMessage& m) { return gs::encodeFrame(m); };
        const int zone = oneZone ? 0 : i / o.zoneSize;
        c.out = frame(gs::msg::Hello{o.refereed ? gs::kRefereeProtocolVersion : 1}) +
                frame(gs::msg::Login{"u" + std::to_string(i), "", "z" + std::to_string(zone)});
        if (!oneZone) {
            c.gameRoom = "r" + std::to_string((i % o.zoneSize) / 2);
            c.out += frame(gs::msg::JoinRoom{c.gameRoom});
        } else {
            if (c.watcher || o.viaLobby) c.out += frame(gs::msg::JoinRoom{kLobby});
            if (c.host)
                c.out += frame(gs::msg::CreateRoom{c.room, true, 2, 0}) +
                         frame(gs::msg::JoinRoom{c.room});
        }
        epoll_event ev{EPOLLIN, {.ptr = &c}};
        epoll_ctl(w.epfd, EPOLL_CTL_ADD, c.fd, &ev);
        // flush happens on the worker's loop when writable; first write here is safe
        // because the worker only touches this connection after the ADD above (a
        // guest: after its host's join, which this thread sends later).
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) c.out.erase(0, static_cast<std::size_t>(n));
        // Keep the accept queue short: at most a few hundred handshakes in flight.
        while (true) {
            int joined = 0, failed = 0;
            for (auto& wk : workers) joined += wk.joined.load(), failed += wk.failed.load();
            if (static_cast<int>(k) + 1 - joined - failed < 500) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    int joined = 0, failed = 0;
    const auto waitDeadline = Clock::now() + std::chrono::seconds(60);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        joined = failed = 0;
        for (auto& w : workers) joined += w.joined.load(), failed += w.failed.load();
    } while (joined + failed < o.clients && Clock::now() < waitDeadline);
    const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    // Every watcher must come to see every room with its two users.
    int settled = 0;
    if (watchers > 0) {
        const auto settleDeadline = Clock::now() + std::chrono::seconds(60);
        do {
            settled = 0;
            for (auto& w : workers) settled += w.settled.load();
            if (settled == watchers) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (Clock::now() < settleDeadline);
    }
    const double settleSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    const double setupCpu = cpuSeconds(pid) - setupCpu0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the last frames settle
    const long idleKb = residentKb(pid);

    for (auto& w : workers) w.busyPhase = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up
    for (auto& w : workers) w.measuring = true;
    const auto t0 = Clock::now();
    const double cpu0 = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    for (auto& w : workers) w.measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double serverCpu = (cpuSeconds(pid) - cpu0) / elapsed;
    const long busyKb = residentKb(pid);
    for (auto& w : workers) {
        w.stop = true;
        w.busyPhase = false;
    }
    for (auto& t : threads) t.join();

    std::vector<std::int64_t> lat;
    long relayed = 0, refused = 0, games = 0;
    for (auto& w : workers) {
        refused += w.refused.load();
        games += w.games.load();
        lat.insert(lat.end(), w.latencies.begin(), w.latencies.end());
        relayed += w.relayed.load();
    }
    std::sort(lat.begin(), lat.end());
    auto pct = [&](double p) {
        if (lat.empty()) return 0.0;
        return lat[std::min(lat.size() - 1, static_cast<std::size_t>(p * lat.size()))] / 1e6;
    };

    const std::string layout =
        oneZone ? "one zone: " + std::to_string(o.hostRooms) + " host rooms" +
                      (o.viaLobby ? " reached through the lobby" : "") + ", " +
                      std::to_string(watchers) + " lobby watchers"
                : std::to_string(zones) + " zones of " + std::to_string(o.zoneSize);
    std::printf(
        "server_load: %d clients (%s), %d busy rooms%s, %s, "
        "%d server threads, %d generator threads\n",
        o.clients, layout.c_str(), o.busyRooms, o.refereed ? " playing refereed games" : "",
        o.rate > 0
            ? ("open loop at " + std::to_string(static_cast<long>(o.rate)) + " updates/s offered")
                  .c_str()
            : ("closed loop, window " + std::to_string(o.window)).c_str(),
        o.serverThreads, o.threads);
    std::printf("  connected and joined: %d (failed %d) in %.2f s\n", joined, failed, setupSeconds);
    if (watchers > 0)
        std::printf("  lobby: %d of %d watchers saw all %d rooms full %.2f s after the start\n",
                    settled, watchers, o.hostRooms, settleSeconds);
    std::printf("  server CPU for the set-up: %.2f s\n", setupCpu);
    std::printf("  server resident memory: %ld KB at start, %ld KB with all idle, %ld KB busy\n",
                baseKb, idleKb, busyKb);
    std::printf("  memory per idle connection: %.0f bytes\n",
                joined > 0 ? (idleKb - baseKb) * 1024.0 / joined : 0.0);
    std::printf("  relayed updates: %ld in %.2f s = %.0f updates/s\n", relayed, elapsed,
                relayed / elapsed);
    if (o.refereed)
        std::printf("  refereed: whole games, %ld finished, %ld steps refused\n", games, refused);
    std::printf("  server CPU while busy: %.2f cores\n", serverCpu);
    std::printf("  latency (send to partner's receipt): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                pct(0.50), pct(0.99), lat.empty() ? 0.0 : lat.back() / 1e6);

    for (auto& c : all)
        if (c.fd >= 0) close(c.fd);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    drain.join();
    unlink(configPath);
    return failed == 0 && refused == 0 && joined == o.clients && settled == watchers ? 0 : 1;
}
