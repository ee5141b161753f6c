// What the server does with clients that lie, flood, stall or send garbage:
// the offending connection is closed with a logged reason and nobody else is
// touched.
#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "TestClient.h"

using namespace testing_support;
using gameserver::PublicMessageEvent;
using gameserver::UserEnterRoomEvent;
using gameserver::UserExitRoomEvent;
using gameserver::UserVariablesUpdateEvent;
namespace msg = gameserver::msg;

namespace {

// Starts a real server process for each test and talks to it through two kinds of peer: a full
// client, which shows what an honest user sees, and a raw connection, which can send any bytes. A
// test usually logs in, misbehaves on the raw side, then checks the goodbye text or the reply
// there and the events on the honest side. The tests at the end start their own server, because
// each needs different command-line limits. Waiting for one event before causing the next keeps
// the steps in a known order, since the server runs in another process.
class SafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "quillon-server did not start"; }
    // Built with the fixture, so each test has a new server and no users left over. The timeout of
    // 1 is what lets the stalled handshakes below end well inside their 5s waits.
    ServerProcess server{{"--login-timeout", "1"}};
};

TEST_F(SafetyTest, ASenderCannotPoseAsAnotherUser) {
    TestClient victim;
    ASSERT_FALSE(victim.connectAndLogin(server.port(), "Victim").empty());
    ASSERT_TRUE(victim.join("Room 1"));
    // The id the client holds for itself; it is the value forged below.
    const int victimId = victim.client.mySelf()->id();

    RawConnection mallory(server.port());
    const int malloryId = mallory.loginAs("Mallory", kGameZone, "Room 1");
    // A positive id means that login and join both worked; without it the forged messages would
    // prove nothing.
    ASSERT_GT(malloryId, 0);
    // Claimed senders are extra fields the server ignores.
    mallory.sendJson(R"({"t":"setVars","user":)" + std::to_string(victimId) + R"(,"sender":)" +
                     std::to_string(victimId) + R"(,"vars":[["theme",8]]})");
    mallory.sendJson(R"({"t":"pubMsg","sender":)" + std::to_string(victimId) +
                     R"(,"text":"I resign"})");
    // Both events must reach the victim before their senders are examined, as last() is
    // dereferenced without a check.
    ASSERT_TRUE(victim.waitForAny<UserVariablesUpdateEvent>());
    ASSERT_TRUE(victim.waitForAny<PublicMessageEvent>());
    EXPECT_EQ(victim.last<UserVariablesUpdateEvent>()->user->id(), malloryId);
    EXPECT_EQ(victim.last<PublicMessageEvent>()->sender->id(), malloryId);
    // The forged value 8 must not have landed on the victim's own variables either.
    EXPECT_FALSE(victim.client.mySelf()->variable("theme"));

    // Logging in under a name in use gives another name, never the same user.
    RawConnection impostor(server.port());
    // The handshake is done by hand here because the test needs the contents of LoginOk, not just
    // an id.
    impostor.send(msg::Hello{});
    ASSERT_TRUE(impostor.nextOf<msg::Welcome>());
    impostor.send(msg::Login{"Victim", "", kGameZone});
    auto ok = impostor.nextOf<msg::LoginOk>();
    ASSERT_TRUE(ok);
    EXPECT_NE(ok->user.name, "Victim");
    EXPECT_NE(ok->user.id, victimId);
}

TEST_F(SafetyTest, BadFramesCloseOnlyTheOffendingConnection) {
    // Builds a bare header: the payload length in four bytes, highest first. For 64 * 1024 + 1 =
    // 65537 that gives 00 01 00 01.
    auto frameOfSize = [](std::uint32_t n) {
        std::string h(4, '\0');
        h[0] = static_cast<char>(n >> 24);
        h[1] = static_cast<char>(n >> 16);
        h[2] = static_cast<char>(n >> 8);
        h[3] = static_cast<char>(n);
        return h;
    };
    struct Case {
        const char* name;
        std::string bytes;   // sent after a successful login
        const char* logged;  // part of the server's log line
    };
    // Cases built with encodeFrame have a correct header and a faulty payload, so they reach the
    // parser. The two built with frameOfSize announce more than the limit and do not deliver it:
    // "oversized" promises 65537 bytes and sends 100, so the server has to refuse on the header
    // alone instead of waiting for the rest. The garbage string is given its length, 12, to keep
    // its trailing NUL.
    const std::vector<Case> cases = {
        {"garbage", gameserver::encodeFrame(std::string("\xff\xfe garbage \x00", 12)),
         "malformed JSON"},
        {"truncated JSON", gameserver::encodeFrame(std::string(R"({"t":"join","ro)")),
         "malformed JSON"},
        {"oversized", frameOfSize(64 * 1024 + 1) + std::string(100, 'x'), "exceeds the 64 KiB"},
        {"huge header", frameOfSize(0xffffffffu), "exceeds the 64 KiB"},
        {"unknown request", gameserver::encodeFrame(std::string(R"({"t":"shutdownServer"})")),
         "unknown message type"},
        {"not an object", gameserver::encodeFrame(std::string("[1,2,3]")), "not a JSON object"},
        {"wrong type",
         gameserver::encodeFrame(std::string(R"({"t":"setVars","vars":[["turn",1.5]]})")),
         "not an integer"},
        {"out of range",
         gameserver::encodeFrame(std::string(R"({"t":"setVars","vars":[["turn",2147483648]]})")),
         "32-bit"},
        {"deep nesting",
         gameserver::encodeFrame(std::string(R"({"t":"join","room":)") + std::string(500, '[') +
                                 std::string(500, ']') + "}"),
         "nested too deeply"},
    };

    // One bystander stays in the room through all the cases, so harm done by an early case would
    // show in the later ones.
    TestClient bystander;
    ASSERT_FALSE(bystander.connectAndLogin(server.port(), "Bystander").empty());
    ASSERT_TRUE(bystander.join("Room 2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case closes its connection, so the next one needs a new login.
        RawConnection bad(server.port());
        ASSERT_GT(bad.loginAs("Bad", kGameZone, "Room 2"), 0);
        // The bystander must have seen the offender arrive before the bad bytes go out; the exit
        // event awaited further down then has a matching entry.
        ASSERT_TRUE(bystander.waitFor<UserEnterRoomEvent>());
        ASSERT_TRUE(bad.sendBytes(c.bytes));
        EXPECT_TRUE(bad.waitClosed());
        // The client is told the same general text in each case; the precise reason is looked for
        // in the server's log.
        EXPECT_EQ(bad.lastBye(), "protocol error");
        EXPECT_TRUE(server.waitForLine(c.logged, 5s)) << "no log line with: " << c.logged;
        // The offender left the room; the bystander still works.
        ASSERT_TRUE(bystander.waitFor<UserExitRoomEvent>());
        // The sender gets its own public message back, so one client is enough to show that the
        // room still delivers.
        bystander.client.sendPublicMessage("still here");
        ASSERT_TRUE(bystander.waitFor<PublicMessageEvent>());
        EXPECT_TRUE(bystander.client.isConnected());
    }
}

TEST_F(SafetyTest, HandshakeRulesAreEnforced) {
    {
        RawConnection early(server.port());
        early.send(msg::Login{"Early", "", kGameZone});  // before the handshake
        EXPECT_TRUE(early.waitClosed());
        EXPECT_EQ(early.lastBye(), "protocol error");
    }
    {
        RawConnection future(server.port());
        // A protocol version the server does not speak gets its own goodbye, distinct from that of
        // a malformed or misplaced message.
        future.send(msg::Hello{99});
        EXPECT_TRUE(future.waitClosed());
        EXPECT_EQ(future.lastBye(), "version");
    }
    {
        // A truncated frame that never completes is cut by the login deadline.
        RawConnection stalled(server.port());
        // The header promises 0x40 = 64 bytes and five follow. The length 9 is explicit because
        // the leading NUL would otherwise end the string at once.
        stalled.sendBytes(std::string("\x00\x00\x00\x40{\"t\":", 9));
        EXPECT_TRUE(stalled.waitClosed(5s));
        EXPECT_EQ(stalled.lastBye(), "login timeout");
    }
    {
        // So is a socket that greets and never logs in.
        RawConnection silent(server.port());
        silent.send(msg::Hello{});
        // The greeting is answered, yet the deadline still runs: it is met by a login, not by mere
        // activity.
        EXPECT_TRUE(silent.nextOf<msg::Welcome>());
        EXPECT_TRUE(silent.waitClosed(5s));
        EXPECT_EQ(silent.lastBye(), "login timeout");
    }
}

TEST_F(SafetyTest, ErrorRepliesToFullSizeRequestsStayWithinTheFrameLimit) {
    // Each request is exactly 64 KiB (the largest frame allowed) and names what
    // it asks for at full length; the error reply must still be a valid frame.
    auto padded = [](const std::string& before, const std::string& after, char fill = 'n') {
        // The filler takes what the fixed text leaves of the limit. For the join request that is
        // 65536 - 20 - 2 = 65514 characters.
        return before +
               std::string(gameserver::kMaxFramePayload - before.size() - after.size(), fill) +
               after;
    };
    struct Case {
        const char* name;
        // Null means that the request is itself the login, so the connection must not be logged in
        // beforehand.
        const char* zone;
        std::string request;
    };
    const std::vector<Case> cases = {
        {"unknown zone", nullptr, padded(R"({"t":"login","name":"Z","zone":")", R"("})")},
        {"unknown room", kGameZone, padded(R"({"t":"join","room":")", R"("})")},
        {"creation refused", kGameZone,
         padded(R"({"t":"createRoom","isGame":true,"maxUsers":2,"maxSpectators":0,"name":")",
                R"("})")},
        {"blank room name", kHostZone,
         padded(R"({"t":"createRoom","isGame":true,"maxUsers":2,"maxSpectators":0,"name":")",
                R"("})", ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.request.size(), gameserver::kMaxFramePayload);
        RawConnection conn(server.port());
        if (c.zone) {
            ASSERT_GT(conn.loginAs("Asker", c.zone), 0);
        } else {
            // Only the greeting is exchanged here; a login sent before it would be closed as a
            // protocol error.
            conn.send(msg::Hello{});
            ASSERT_TRUE(conn.nextOf<msg::Welcome>());
        }
        ASSERT_TRUE(conn.sendJson(c.request));
        // Takes the very next message whatever its type, so an error reply that cannot be decoded
        // fails here.
        auto reply = conn.next();
        ASSERT_TRUE(reply) << "no decodable reply";
        const bool isError = std::holds_alternative<msg::LoginError>(*reply) ||
                             std::holds_alternative<msg::RoomJoinError>(*reply) ||
                             std::holds_alternative<msg::RoomCreateError>(*reply);
        EXPECT_TRUE(isError) << gameserver::typeName(*reply);
        // The refusal must leave the connection open: an oversized name is a failed request, not a
        // protocol error.
        conn.send(msg::Ping{});
        EXPECT_TRUE(conn.nextOf<msg::Pong>());
    }
    // A new login after all the cases shows that the process itself survived them.
    RawConnection after(server.port());
    EXPECT_GT(after.loginAs("After", kGameZone), 0) << "the server is gone";
}

TEST(ServerLimits, AFloodingConnectionIsWarnedThenCut) {
    ServerProcess server({"--rate-limit", "10"});
    ASSERT_TRUE(server.running());
    TestClient calm;
    ASSERT_FALSE(calm.connectAndLogin(server.port(), "Calm").empty());
    RawConnection flood(server.port());
    ASSERT_GT(flood.loginAs("Flood", kGameZone), 0);
    // The 100 pings are joined into one buffer and sent in one go, so that they arrive far faster
    // than the limit of 10 allows.
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += gameserver::encodeFrame(gameserver::ClientMessage{msg::Ping{}});
    flood.sendBytes(burst);
    auto warning = flood.nextOf<msg::Warning>();
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->message.find("rate limit"), std::string::npos);
    EXPECT_TRUE(flood.waitClosed());
    EXPECT_EQ(flood.lastBye(), "flood");
    // The calm client acts only after the flooder is gone, which shows that its connection and the
    // server outlived the cut.
    ASSERT_TRUE(calm.join("Room 1"));
    calm.client.sendPublicMessage("calm");
    EXPECT_TRUE(calm.waitFor<PublicMessageEvent>());
}

TEST(ServerLimits, AClientThatDoesNotReadIsCutOffAtTheQueueBound) {
    // A game room's frames are written at once, the lobby's on the next tick:
    // the bound holds for both.
    for (const std::string room : {"Room 3", "Lobby"}) {
        SCOPED_TRACE(room);
        // A new server per room, so the log line of the first round cannot satisfy the second. The
        // high rate limit keeps the talker from being cut for flooding before the queue fills.
        ServerProcess server({"--rate-limit", "100000"});
        ASSERT_TRUE(server.running());
        RawConnection deaf(server.port());  // never reads once in the room
        ASSERT_GT(deaf.loginAs("Deaf", kGameZone, room), 0);
        RawConnection talker(server.port());
        ASSERT_GT(talker.loginAs("Talker", kGameZone, room), 0);
        // Large variable updates go to the deaf user only (senders get no echo).
        gameserver::VarList vars;
        // The number at the end keeps names distinct when the letter repeats: 0 and 26 both use
        // 'a'. Names come to 31 or 32 bytes, so one request carries 1014 bytes of names and a
        // batch of 200 more than 200,000.
        for (int i = 0; i < 32; ++i)
            vars.emplace_back(std::string(30, 'a' + static_cast<char>(i % 26)) + std::to_string(i),
                              i);
        std::string batch;
        for (int i = 0; i < 200; ++i)
            batch +=
                gameserver::encodeFrame(gameserver::ClientMessage{msg::SetUserVariables{vars}});
        // 4 MiB of queue plus what the kernel buffers.
        for (int round = 0; round < 400; ++round) {
            ASSERT_TRUE(talker.sendBytes(batch));
            // A wait of 0ms only looks at what is already logged, so sending stops soon after the
            // cut; 400 rounds is just the ceiling.
            if (server.waitForLine("send queue is full", 0ms)) break;
        }
        EXPECT_TRUE(server.waitForLine("send queue is full", 10s));
        // The talker is unaffected.
        talker.send(msg::Ping{});
        EXPECT_TRUE(talker.nextOf<msg::Pong>());
    }
}

TEST(ServerLimits, ConnectionsPastTheLimitAreRefusedCleanly) {
    ServerProcess server({"--max-connections", "2"});
    ASSERT_TRUE(server.running());
    RawConnection a(server.port()), b(server.port());
    ASSERT_GT(a.loginAs("A", kGameZone), 0);
    ASSERT_GT(b.loginAs("B", kGameZone), 0);
    // The third connection sends nothing: being over the limit of 2 is enough to be told so and
    // closed.
    RawConnection c(server.port());
    EXPECT_TRUE(c.waitClosed());
    EXPECT_EQ(c.lastBye(), "server full");
    a.send(msg::Ping{});
    EXPECT_TRUE(a.nextOf<msg::Pong>());
}

TEST(ServerLimits, TheOpenFilesLimitIsLoggedAndCapsConnections) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
    // 48 descriptors: the server keeps 32 for itself and serves 16 connections.
    ServerProcess server({}, {"/usr/bin/prlimit", "--nofile=48:48", "--"});
    ASSERT_TRUE(server.running());
    EXPECT_TRUE(server.waitForLine("open files limit: 48 (hard 48)", 5s));
    // Holding the connections by pointer keeps all 16 sockets open until the test ends.
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 16; ++i) {
        open.push_back(std::make_unique<RawConnection>(server.port()));
        open.back()->send(msg::Hello{});
        // Waiting for each Welcome proves that the server has taken this connection before the
        // next is opened.
        ASSERT_TRUE(open.back()->nextOf<msg::Welcome>()) << i;
    }
    // The seventeenth connection gets the same goodbye as under --max-connections, so running
    // short of descriptors is handled as an ordinary limit.
    RawConnection extra(server.port());
    EXPECT_TRUE(extra.waitClosed());
    EXPECT_EQ(extra.lastBye(), "server full");
    open.front()->send(msg::Ping{});
    EXPECT_TRUE(open.front()->nextOf<msg::Pong>());
}

}  // namespace
