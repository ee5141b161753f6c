// The referee of the game rooms, against a real server: the server plays
// every request on its own board, refuses what the rules or the seats do not
// allow back to the sender alone, and decides every result itself.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "ServerProcess.h"
#include "TestClient.h"
#include "rules/board/Board.h"
#include "rules/record/Notation.h"

using namespace testing_support;
namespace msg = gameserver::msg;

namespace {

// The "turn" codes of the two lobbies (the game's online clients).
enum Code {
    kStep = 0,
    kEndTurn = 1,
    kChoose = 2,
    kOfferDraw = 3,
    kAcceptWhite = 4,
    kAcceptBlack = 6,
    kBlackWins = 8,
    kWhiteWins = 9,
    kClaimDraw = 10,
    kHostBlackGivesUp = 6,  // host rooms
    kHostWhiteGivesUp = 7,
};

gameserver::VarList move(int code, int fc = 0, int fr = 0, int tc = 0, int tr = 0) {
    return {{"turn", code}, {"fromcol", fc}, {"fromrow", fr}, {"colAt", tc}, {"rowAt", tr}};
}

// A seat speaking the referee's version of the protocol.
struct Seat {
    RawConnection c;
    std::int32_t id = -1;
    explicit Seat(int port) : c(port) {}

    // Logs in and enters `room`, making it first when `create`.
    std::int32_t enter(const std::string& name, const std::string& zone, const std::string& room,
                       bool create = false) {
        const int version = gameserver::kRefereeProtocolVersion;
        c.send(msg::Hello{version});
        if (!c.nextOf<msg::Welcome>()) return -1;
        c.send(msg::Login{name, "", zone});
        auto ok = c.nextOf<msg::LoginOk>();
        if (!ok) return -1;
        id = ok->user.id;
        if (room.empty()) return id;
        if (create) {
            c.send(msg::CreateRoom{room, true, 2, 0});
            if (!c.nextOf<msg::RoomAdded>()) return -1;
        }
        c.send(msg::JoinRoom{room});
        return c.nextOf<msg::RoomJoined>() ? id : -1;
    }
    void play(const gameserver::VarList& vars) { c.send(msg::SetUserVariables{vars}); }
    // The next message that is one of the referee's or a relayed move; the
    // room's other events (entries, counts) are skipped.
    std::optional<gameserver::ServerMessage> nextGameMessage(Clock::duration timeout = 5s) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            auto m = c.next(deadline - Clock::now());
            if (!m) return std::nullopt;
            if (std::holds_alternative<msg::UserVariablesUpdate>(*m) ||
                std::holds_alternative<msg::StepRefused>(*m) ||
                std::holds_alternative<msg::MatchEnd>(*m) ||
                std::holds_alternative<msg::SeatStatus>(*m) ||
                std::holds_alternative<msg::PublicMessage>(*m) ||
                std::holds_alternative<msg::Warning>(*m))
                return m;
        }
        return std::nullopt;
    }
};

class RefereeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "quillon-server did not start"; }
    // Two seats in a room, both told the game has begun.
    void seat(Seat& white, Seat& black, const std::string& zone, const std::string& room) {
        ASSERT_GT(white.enter("White", zone, room, zone == kHostZone), 0);
        ASSERT_GT(black.enter("Black", zone, room), 0);
        auto startWhite = white.c.nextOf<msg::MatchStart>();
        auto startBlack = black.c.nextOf<msg::MatchStart>();
        ASSERT_TRUE(startWhite && startBlack);
        EXPECT_EQ(startWhite->white, white.id);
        EXPECT_EQ(startWhite->black, black.id);
        EXPECT_EQ(startBlack->toMove, 1);
    }
    // The peer's next game message is the sender's public message: nothing
    // of the requests before it reached the peer.
    void expectNothingRelayed(Seat& sender, Seat& peer, const std::string& mark) {
        sender.c.send(msg::SendPublicMessage{mark});
        auto m = peer.nextGameMessage();
        ASSERT_TRUE(m);
        const auto* text = std::get_if<msg::PublicMessage>(&*m);
        ASSERT_TRUE(text) << "the peer received " << gameserver::typeName(*m) << " before " << mark;
        EXPECT_EQ(text->text, mark);
        // The sender's own copy of the mark.
        ASSERT_TRUE(sender.c.nextOf<msg::PublicMessage>());
    }
    // A whole game is played as fast as the test can: no rate limit.
    ServerProcess server{{"--rate-limit", "100000"}};
};

struct Refusal {
    const char* what;
    const char* zone;
    bool byWhite;
    gameserver::VarList request;
    const char* reason;  // a part of the reason
};

TEST_F(RefereeTest, StepsAndResultsTheRulesOrTheSeatDoNotAllowAreRefusedToTheSenderAlone) {
    // White to move at the opening; (4, 3) is a white pawn below the centre.
    const Refusal cases[] = {
        {"black steps out of turn", kGameZone, false, move(kStep, 4, 1, 4, 2), "not your turn"},
        {"black echoes white's step", kGameZone, false, move(kStep, 4, 3, 4, 2), "not your turn"},
        {"black claims it has won", kGameZone, false, move(kBlackWins), "server decides"},
        {"white claims it has won before any move", kGameZone, true, move(kWhiteWins),
         "server decides"},
        {"white claims a draw", kGameZone, true, move(kClaimDraw), "agreement"},
        {"white answers a draw for black", kGameZone, true, move(kAcceptBlack), "own colour"},
        {"white ends a turn it has not played", kGameZone, true, move(kEndTurn), "not moved"},
        {"white steps from the empty centre", kGameZone, true, move(kStep, 4, 2, 4, 1),
         "no pawn of yours"},
        {"white jumps two points", kGameZone, true, move(kStep, 4, 3, 4, 1), "neighbouring"},
        {"white chooses with no choice pending", kGameZone, true, move(kChoose, 0, 0, 4, 1),
         "no capture choice"},
        {"an unknown code", kGameZone, true, move(77), "unknown move code"},
        {"the host says its guest gave up", kHostZone, true, move(kHostBlackGivesUp),
         "its own game"},
        {"the guest says the host gave up", kHostZone, false, move(kHostWhiteGivesUp),
         "its own game"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seat white(server.port()), black(server.port());
        ++n;
        const std::string room = c.zone == std::string(kHostZone) ? "Host " + std::to_string(n)
                                                                  : "Room " + std::to_string(n);
        seat(white, black, c.zone, room);
        Seat& sender = c.byWhite ? white : black;
        Seat& peer = c.byWhite ? black : white;
        sender.play(c.request);
        auto refused = sender.c.nextOf<msg::StepRefused>();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->code, c.request[0].second);
        EXPECT_NE(refused->reason.find(c.reason), std::string::npos) << refused->reason;
        expectNothingRelayed(sender, peer, "after the refusal");
        // Nothing changed: white's first step is still white's to play, and
        // it reaches black.
        white.play(move(kStep, 4, 3, 4, 2));
        auto relayed = black.nextGameMessage();
        ASSERT_TRUE(relayed);
        ASSERT_TRUE(std::holds_alternative<msg::UserVariablesUpdate>(*relayed))
            << gameserver::typeName(*relayed);
    }
}

TEST_F(RefereeTest, TodaysClientGetsItsEchoRefusedAsAWarningAndStaysConnected) {
    Seat white(server.port());
    ASSERT_GT(white.enter("White", kGameZone, "Room 3"), 0);
    TestClient black;  // the client library, protocol version 1
    ASSERT_FALSE(black.connectAndLogin(server.port(), "Black").empty());
    ASSERT_TRUE(black.join("Room 3"));
    white.play(move(kStep, 4, 3, 4, 2));
    ASSERT_TRUE(black.waitForAny<gameserver::UserVariablesUpdateEvent>());
    // The echo today's client sends of every step it plays.
    black.client.setUserVariables(move(kStep, 4, 3, 4, 2));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : black.warnings)
                if (w.find("refused: not your turn") != std::string::npos) return true;
            return false;
        },
        {&black.client}));
    // Nothing of black's reached white before black's next message.
    black.client.sendPublicMessage("after the echo");
    auto m = white.nextGameMessage();
    ASSERT_TRUE(m);
    const auto* text = std::get_if<msg::PublicMessage>(&*m);
    ASSERT_TRUE(text) << gameserver::typeName(*m);
    EXPECT_EQ(text->text, "after the echo");
    EXPECT_TRUE(black.client.isConnected());
}

// Greedy play with both seats: the step that captures most, chains as long
// as a capture goes on; the game ends on the board.
struct Playout {
    Board board;
    std::mt19937 random{7};
    Playout() {
        board.board = Board::INITIAL_POSITION;
        board.map = Board::LINK_MAP;
        board.updateBoard();
        board.switchPlayer(Board::PAWN_IS_WHITE);
    }
    int winner = 0;
    // Whether the last request ended the game on the board: the other player
    // has no pawn left, or, at a turn's end, no step.
    bool over(bool turnEnded) {
        for (int p = 1; p <= 2; ++p)
            if (board.countPawn(p) == 0) winner = ~p & 3;
        if (!winner && turnEnded) {
            bool any = false;
            for (int r = 0; r < Board::rowsCount; ++r)
                for (int c = 0; c < Board::colsCount; ++c)
                    if ((board.board[r][c] & Board::MASK_PAWN) == board.currentPlayer &&
                        board.canStepFrom(c, r))
                        any = true;
            if (!any) winner = ~board.currentPlayer & 3;
        }
        return winner != 0;
    }
    // The next request of the player to move, played here too.
    gameserver::VarList next() {
        if (board.isWaitingCapture) {
            for (int r = 0; r < Board::rowsCount; ++r)
                for (int c = 0; c < Board::colsCount; ++c)
                    if (board.board[r][c] & Board::POSITION_IS_WAITING_CAPTURE) {
                        Board copy = board;
                        if (copy.chooseCapture(c, r) == 0) {
                            board = copy;
                            return move(kChoose, 0, 0, c, r);
                        }
                    }
        }
        const int player = board.currentPlayer, other = ~player & 3;
        int best = -1;
        gameserver::VarList chosen;
        Board after;
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) {
                if ((board.board[r][c] & Board::MASK_PAWN) != static_cast<uint32_t>(player))
                    continue;
                for (int k = 0; k < 8; ++k) {
                    Board copy = board;
                    const auto d = static_cast<uint8_t>(1 << k);
                    const Vector2 to = Board::computeInverseDirection(c, r, d);
                    if (copy.move(c, r, static_cast<int>(to.x), static_cast<int>(to.y)) != 0)
                        continue;
                    const int taken = board.countPawn(other) - copy.countPawn(other) +
                                      (copy.isWaitingCapture ? 1 : 0);
                    const int score = taken * 100 + static_cast<int>(random() % 100);
                    if (score > best) {
                        best = score;
                        chosen = move(kStep, c, r, static_cast<int>(to.x), static_cast<int>(to.y));
                        after = copy;
                    }
                }
            }
        if (best >= 0 && !(board.moveCount > 0 && best < 100)) {
            board = after;
            return chosen;
        }
        board.switchPlayer();
        return move(kEndTurn);
    }
};

TEST_F(RefereeTest, AWholeGameEndsWithTheServersResultToBothSeats) {
    Seat white(server.port()), black(server.port());
    seat(white, black, kGameZone, "Room 5");
    Playout game;
    std::optional<msg::MatchEnd> endWhite, endBlack;
    int requests = 0;
    while (!endWhite && requests < 5000) {
        Seat& mover = game.board.currentPlayer == Board::PAWN_IS_WHITE ? white : black;
        Seat& peer = &mover == &white ? black : white;
        const auto request = game.next();
        mover.play(request);
        ++requests;
        // Each accepted request reaches the peer; the last is followed by the result.
        auto m = peer.nextGameMessage();
        ASSERT_TRUE(m) << "request " << requests;
        const auto* relayed = std::get_if<msg::UserVariablesUpdate>(&*m);
        ASSERT_TRUE(relayed) << gameserver::typeName(*m) << " at request " << requests;
        EXPECT_EQ(relayed->vars, request);
        if (game.over(request[0].second == kEndTurn)) {
            auto a = white.c.nextOf<msg::MatchEnd>();
            auto b = black.c.nextOf<msg::MatchEnd>();
            ASSERT_TRUE(a && b);
            endWhite = a;
            endBlack = b;
        }
    }
    ASSERT_TRUE(endWhite) << "no game over after " << requests << " requests";
    EXPECT_EQ(*endWhite, *endBlack);
    const int winner = game.winner;
    EXPECT_EQ(endWhite->winner, winner);
    EXPECT_EQ(endWhite->reason, "board");
    EXPECT_EQ(endWhite->result, winner == 1 ? "white wins" : "black wins");
    // The record is a game the rules allow, ending where the board did.
    const auto parsed = parseMoveText(endWhite->record);
    ASSERT_TRUE(parsed) << parsed.error().text() << "\n" << endWhite->record;
    EXPECT_EQ(parsed.value().result, GameResult::won(winner));
    // After the result nothing more is played.
    white.play(move(kStep, 0, 0, 0, 1));
    auto late = white.c.nextOf<msg::StepRefused>();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->reason, "the game is over");
}

TEST_F(RefereeTest, DrawsNeedBothSeatsAndAGiveUpEndsTheGiversGame) {
    {
        Seat white(server.port()), black(server.port());
        seat(white, black, kGameZone, "Room 7");
        white.play(move(kOfferDraw));
        ASSERT_TRUE(std::holds_alternative<msg::UserVariablesUpdate>(*black.nextGameMessage()));
        black.play(move(kAcceptBlack));
        auto end = white.c.nextOf<msg::MatchEnd>();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->winner, 3);
        EXPECT_EQ(end->reason, "drawAgreed");
        EXPECT_EQ(end->result, "draw agreed");
    }
    {
        // In the preset rooms a device gives up by naming the other the winner.
        Seat white(server.port()), black(server.port());
        seat(white, black, kGameZone, "Room 8");
        black.play(move(kWhiteWins));
        auto end = black.c.nextOf<msg::MatchEnd>();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->winner, 1);
        EXPECT_EQ(end->reason, "gaveUp");
        EXPECT_EQ(end->result, "black gives up");
        EXPECT_TRUE(white.c.nextOf<msg::MatchEnd>());
    }
}

TEST(RefereeClock, ThePlayerToMoveLosesOnTheServersClock) {
    ServerProcess server({"--turn-time", "0.5"});
    ASSERT_TRUE(server.running());
    Seat white(server.port()), black(server.port());
    ASSERT_GT(white.enter("White", kGameZone, "Room 2"), 0);
    ASSERT_GT(black.enter("Black", kGameZone, "Room 2"), 0);
    auto end = black.c.nextOf<msg::MatchEnd>(10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->winner, 2);
    EXPECT_EQ(end->reason, "timedOut");
    EXPECT_EQ(end->result, "white times out");
}

// Pings `seat` until `done` holds or the time is up; returns whether it held.
template <class F>
bool pingUntil(Seat& seat, F done, Clock::duration timeout = 15s) {
    const auto deadline = Clock::now() + timeout;
    auto pinged = Clock::now() - 1s;
    while (Clock::now() < deadline) {
        if (Clock::now() - pinged >= 200ms) {
            seat.c.send(msg::Ping{});
            pinged = Clock::now();
        }
        auto m = seat.c.next(50ms);
        if (m && done(*m)) return true;
    }
    return false;
}

TEST(RefereeLiveness, ASilentSeatIsMarkedAwayAndLosesAfterTheGrace) {
    ServerProcess server({"--seat-silence", "1", "--grace", "1.5"});
    ASSERT_TRUE(server.running());
    Seat white(server.port()), black(server.port());
    ASSERT_GT(white.enter("White", kGameZone, "Room 4"), 0);
    ASSERT_GT(black.enter("Black", kGameZone, "Room 4"), 0);
    // White keeps its connection alive with pings; black sends nothing.
    std::optional<msg::SeatStatus> away;
    std::optional<msg::MatchEnd> end;
    ASSERT_TRUE(pingUntil(white, [&](const gameserver::ServerMessage& m) {
        if (auto* s = std::get_if<msg::SeatStatus>(&m)) away = *s;
        if (auto* e = std::get_if<msg::MatchEnd>(&m)) end = *e;
        return end.has_value();
    }));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->user, black.id);
    EXPECT_FALSE(away->connected);
    EXPECT_GT(away->graceMs, 1000);
    EXPECT_LE(away->graceMs, 1500);
    EXPECT_EQ(end->winner, 1);
    EXPECT_EQ(end->reason, "abandoned");
    // The silent seat was never cut, and hears the result when it reads; the
    // seat that pinged was never marked away.
    std::optional<msg::MatchEnd> told;
    while (auto m = black.nextGameMessage(2s)) {
        if (std::holds_alternative<msg::SeatStatus>(*m)) ADD_FAILURE() << "white marked away";
        if (auto* e = std::get_if<msg::MatchEnd>(&*m)) told = *e;
        if (told) break;
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(*told, *end);
}

TEST(RefereeLiveness, ASeatWhoseConnectionEndsLosesAfterTheGrace) {
    ServerProcess server({"--grace", "1"});
    ASSERT_TRUE(server.running());
    Seat white(server.port());
    ASSERT_GT(white.enter("White", kGameZone, "Room 6"), 0);
    {
        Seat black(server.port());
        ASSERT_GT(black.enter("Black", kGameZone, "Room 6"), 0);
        ASSERT_TRUE(white.c.nextOf<msg::MatchStart>());
    }
    std::optional<msg::SeatStatus> away;
    std::optional<msg::MatchEnd> end;
    ASSERT_TRUE(pingUntil(white, [&](const gameserver::ServerMessage& m) {
        if (auto* s = std::get_if<msg::SeatStatus>(&m)) away = *s;
        if (auto* e = std::get_if<msg::MatchEnd>(&m)) end = *e;
        return end.has_value();
    }));
    ASSERT_TRUE(away);
    EXPECT_FALSE(away->connected);
    EXPECT_EQ(end->winner, 1);
    EXPECT_EQ(end->reason, "abandoned");
    EXPECT_EQ(end->result, "white wins");
}

// A seat that leaves its game mid-way and comes back finds it as it stands.
// A newcomer who enters while a seat is away takes that seat's place: the
// game ends as abandoned by the away seat, a new one begins with the
// newcomer seated, and the newcomer hears nothing of the old game.
TEST(RefereeLiveness, ASeatThatLeavesComesBackToItsGameOrANewcomerTakesItsPlace) {
    ServerProcess server({"--grace", "600"});
    ASSERT_TRUE(server.running());
    for (const char* zone : {kGameZone, kHostZone}) {
        SCOPED_TRACE(zone);
        const bool host = zone == std::string(kHostZone);
        const std::string room = host ? "Host room" : "Room 1";
        Seat white(server.port()), black(server.port());
        ASSERT_GT(white.enter("White", zone, room, host), 0);
        ASSERT_GT(black.enter("Black", zone, room), 0);
        ASSERT_TRUE(white.c.nextOf<msg::MatchStart>());
        white.play(move(kStep, 4, 3, 4, 2));
        auto first = black.nextGameMessage();
        ASSERT_TRUE(first && std::holds_alternative<msg::UserVariablesUpdate>(*first));

        // Black goes to the lobby (a host room's zone has none: it leaves by
        // joining a room of its own) and comes back.
        int left = 0;
        auto leave = [&] {
            if (host) {
                // The room it made last time went when it left it.
                const std::string own = "Black's room " + std::to_string(++left);
                black.c.send(msg::CreateRoom{own, true, 2, 0});
                ASSERT_TRUE(black.c.nextOf<msg::RoomAdded>());
                black.c.send(msg::JoinRoom{own});
            } else {
                black.c.send(msg::JoinRoom{"Lobby"});
            }
            ASSERT_TRUE(black.c.nextOf<msg::RoomJoined>());
            auto away = white.c.nextOf<msg::SeatStatus>();
            ASSERT_TRUE(away);
            EXPECT_FALSE(away->connected);
        };
        leave();
        black.c.send(msg::JoinRoom{room});
        ASSERT_TRUE(black.c.nextOf<msg::RoomJoined>());
        auto back = white.c.nextOf<msg::SeatStatus>(30s);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->connected);
        white.play(move(kEndTurn));
        auto relayed = black.nextGameMessage();
        ASSERT_TRUE(relayed);
        EXPECT_TRUE(std::holds_alternative<msg::UserVariablesUpdate>(*relayed))
            << gameserver::typeName(*relayed);

        // Away again, and a newcomer enters.
        leave();
        Seat newcomer(server.port());
        ASSERT_GT(newcomer.enter("Newcomer", zone, room), 0);
        auto end = white.c.nextOf<msg::MatchEnd>();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->reason, "abandoned");
        EXPECT_EQ(end->winner, 1);
        // The newcomer's first news of the room's game is its own start.
        std::optional<msg::MatchStart> start;
        while (auto m = newcomer.c.next()) {
            ASSERT_FALSE(std::holds_alternative<msg::MatchEnd>(*m)) << "the old game's end";
            ASSERT_FALSE(std::holds_alternative<msg::SeatStatus>(*m)) << "the old game's seat";
            if (auto* s = std::get_if<msg::MatchStart>(&*m)) {
                start = *s;
                break;
            }
        }
        ASSERT_TRUE(start);
        EXPECT_EQ(start->white, white.id);
        EXPECT_EQ(start->black, newcomer.id);
        ASSERT_TRUE(white.c.nextOf<msg::MatchStart>());
        // A new game: white's opening step again, and it reaches the newcomer.
        white.play(move(kStep, 4, 3, 4, 2));
        auto step = newcomer.nextGameMessage();
        ASSERT_TRUE(step);
        EXPECT_TRUE(std::holds_alternative<msg::UserVariablesUpdate>(*step))
            << gameserver::typeName(*step);
    }
}

TEST(ServerFull, EveryRefusedSocketGetsTheByeAndOneWarningLineASecond) {
    ServerProcess server({"--max-connections", "1"});
    ASSERT_TRUE(server.running());
    RawConnection holder(server.port());
    ASSERT_GT(holder.loginAs("Holder", kGameZone), 0);
    // Clients that speak at once, as the game's do: their hello waits unread
    // in the refused socket.
    constexpr int kRefused = 40;
    const auto began = Clock::now();
    int byes = 0;
    for (int i = 0; i < kRefused; ++i) {
        RawConnection c(server.port());
        c.send(msg::Hello{});
        c.send(msg::Login{"Late", "", kGameZone});
        EXPECT_TRUE(c.waitClosed()) << i;
        const std::string bye = c.lastBye();
        EXPECT_EQ(bye, "server full") << i;
        byes += bye == "server full";
    }
    EXPECT_EQ(byes, kRefused);
    // The client library, which writes its hello once connected, whatever
    // the server has done meanwhile: it hears the reason every time.
    for (int i = 0; i < kRefused; ++i) {
        TestClient c;
        EXPECT_FALSE(c.connect(server.port())) << i;
        const auto* e = c.last<gameserver::ConnectionEvent>();
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->error, "server full") << i;
    }
    // The warnings: a line a second, the count of those it stands for.
    auto counted = [&] {
        int lines = 0, total = 0;
        std::istringstream all(server.output());
        for (std::string line; std::getline(all, line);) {
            if (line.find("connection refused") == std::string::npos) continue;
            ++lines;
            const auto at = line.find(" (");
            total += at == std::string::npos ? 1 : std::stoi(line.substr(at + 2));
        }
        return std::pair{lines, total};
    };
    ASSERT_TRUE(waitUntil([&] { return counted().second == 2 * kRefused; }, {}, 10s))
        << server.output();
    // One line a second, whatever the pace of the refusals on a loaded
    // machine: the first at once, then at most one per second that passed
    // (and the flush of the last one).
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count();
    EXPECT_LE(counted().first, seconds + 2) << server.output();
    EXPECT_LT(counted().first, 2 * kRefused) << server.output();
    holder.send(msg::Ping{});
    EXPECT_TRUE(holder.nextOf<msg::Pong>());
}

}  // namespace
