// The game server and the client library together: a real quillon-server on
// a loopback port, real clients.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServerProcess.h"
#include "TestClient.h"

using namespace testing_support;
using gameserver::ConnectionEvent;
using gameserver::ConnectionLostEvent;
using gameserver::LoginErrorEvent;
using gameserver::LoginEvent;
using gameserver::LogoutEvent;
using gameserver::PublicMessageEvent;
using gameserver::RoomAddedEvent;
using gameserver::RoomCreationErrorEvent;
using gameserver::RoomJoinErrorEvent;
using gameserver::RoomJoinEvent;
using gameserver::RoomRemovedEvent;
using gameserver::UserCountChangeEvent;
using gameserver::UserEnterRoomEvent;
using gameserver::UserExitRoomEvent;
using gameserver::UserVariablesUpdateEvent;

namespace {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "quillon-server did not start"; }
    ServerProcess server;
};

std::vector<std::string> names(const std::vector<gameserver::UserPtr>& users) {
    std::vector<std::string> out;
    for (const auto& u : users) out.push_back(u->name());
    return out;
}

TEST_F(ServerTest, LoginSettlesUniqueNamesAndReportsThemBack) {
    struct Case {
        std::string requested;
        std::string expected;  // "" = a generated guest name
    };
    const std::vector<Case> cases = {
        {"Ana", "Ana"},
        {"Ana", "Ana_2"},
        {"ana", "ana_3"},  // names differ by case only count as taken
        {"  Bo\tb \x01", "Bob"},
        {"", ""},
        {std::string(40, 'x'), std::string(32, 'x')},
        {std::string(40, 'x'), std::string(30, 'x') + "_2"},
    };
    std::vector<std::unique_ptr<TestClient>> clients;
    for (const auto& c : cases) {
        clients.push_back(std::make_unique<TestClient>());
        const std::string got = clients.back()->connectAndLogin(server.port(), c.requested);
        if (c.expected.empty()) {
            EXPECT_EQ(got.rfind("Guest_", 0), 0u) << got;
        } else {
            EXPECT_EQ(got, c.expected) << "requested \"" << c.requested << "\"";
        }
        ASSERT_TRUE(clients.back()->client.mySelf());
        EXPECT_EQ(clients.back()->client.mySelf()->name(), got);
        EXPECT_TRUE(clients.back()->client.mySelf()->isItMe());
    }
    // The same name is free in another zone.
    TestClient other;
    EXPECT_EQ(other.connectAndLogin(server.port(), "Ana", kHostZone), "Ana");
}

TEST_F(ServerTest, LoginErrorsAreEventsAndLeaveTheConnectionUsable) {
    TestClient c;
    ASSERT_TRUE(c.connect(server.port(), "noSuchZone"));
    c.client.login("Ana");
    ASSERT_TRUE(c.waitFor<LoginErrorEvent>());
    EXPECT_NE(c.last<LoginErrorEvent>()->errorMessage.find("noSuchZone"), std::string::npos);
    c.client.login("Ana", "", kGameZone);
    ASSERT_TRUE(c.waitFor<LoginEvent>());
    c.client.login("Ana", "", kGameZone);
    ASSERT_TRUE(c.waitFor<LoginErrorEvent>());
    EXPECT_EQ(c.last<LoginErrorEvent>()->errorMessage, "already logged in");
    c.client.logout();
    ASSERT_TRUE(c.waitFor<LogoutEvent>());
    EXPECT_FALSE(c.client.mySelf());
    EXPECT_TRUE(c.client.isConnected());

    // A request too big for one frame never leaves the client: it is refused
    // here with an error, and the connection goes on.
    std::vector<std::string> errors;
    auto errorLog =
        c.client.onLog(gameserver::ClientLogLevel::Error).subscribe([&](const std::string& s) {
            errors.push_back(s);
        });
    c.client.login(std::string(100000, 'a'), "", kGameZone);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too large"), std::string::npos) << errors[0];
    c.client.login("Ana", "", kGameZone);
    ASSERT_TRUE(c.waitFor<LoginEvent>());
    EXPECT_EQ(c.client.mySelf()->name(), "Ana");
    EXPECT_TRUE(c.client.isConnected());
}

// Waits until every request `t` sent before has been through the zone: a join
// of no room is answered under the zone's lock, after whatever the zone was
// sending then (a flush of the room list's changes included).
void syncWithZone(TestClient& t) {
    t.client.joinRoom("Nowhere");
    ASSERT_TRUE(t.waitFor<RoomJoinErrorEvent>());
}

TEST_F(ServerTest, RoomCountsReachTheLobbyOnly) {
    TestClient a, b, viewer, elsewhere;
    ASSERT_FALSE(a.connectAndLogin(server.port(), "A").empty());
    ASSERT_FALSE(b.connectAndLogin(server.port(), "B").empty());
    ASSERT_FALSE(viewer.connectAndLogin(server.port(), "V").empty());
    ASSERT_FALSE(elsewhere.connectAndLogin(server.port(), "E").empty());

    // A login gets the zone's rooms, for a lobby screen that lists them at once.
    std::vector<std::string> roomNames;
    for (const auto& r : viewer.client.roomList()) roomNames.push_back(r->name());
    ASSERT_EQ(roomNames.size(), 13u);
    EXPECT_EQ(roomNames.front(), "Lobby");
    EXPECT_EQ(roomNames[1], "Room 1");
    EXPECT_EQ(roomNames.back(), "Room 12");
    EXPECT_FALSE(viewer.client.getRoomByName("Nowhere"));

    ASSERT_TRUE(viewer.join("Lobby"));
    ASSERT_TRUE(elsewhere.join("Room 3"));
    ASSERT_TRUE(a.join("Room 1"));
    ASSERT_TRUE(b.join("Room 1"));
    // The members know their room's count from its own events, the lobby from
    // the batched counts.
    for (TestClient* t : {&a, &b, &viewer}) {
        auto room = t->client.getRoomByName("Room 1");
        ASSERT_TRUE(room);
        EXPECT_TRUE(waitUntil([&] { return room->userCount() == 2; }, {&t->client}));
    }
    ASSERT_TRUE(viewer.waitForAny<UserCountChangeEvent>());
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto* c = viewer.last<UserCountChangeEvent>();
            return c->room->name() == "Room 1" && c->uCount == 2;
        },
        {&viewer.client}));
    // User lists only for joined rooms, in the same order on both members.
    EXPECT_EQ(names(a.client.getRoomByName("Room 1")->userList()),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(b.client.getRoomByName("Room 1")->userList()),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(viewer.client.getRoomByName("Room 1")->userList().empty());
    EXPECT_EQ(a.client.userCount(), 2u);  // itself and B

    // A user outside the lobby hears of no other room.
    syncWithZone(elsewhere);
    EXPECT_EQ(elsewhere.count<UserCountChangeEvent>(), 0u);
    EXPECT_EQ(elsewhere.client.getRoomByName("Room 1")->userCount(), 0);

    // A late-comer's login gives the counts as they are now.
    TestClient late;
    ASSERT_FALSE(late.connectAndLogin(server.port(), "L").empty());
    EXPECT_EQ(late.client.getRoomByName("Room 1")->userCount(), 2);

    b.client.disconnect();
    for (TestClient* t : {&a, &viewer}) {
        auto room = t->client.getRoomByName("Room 1");
        EXPECT_TRUE(waitUntil([&] { return room->userCount() == 1; }, {&t->client}));
    }
    EXPECT_EQ(names(a.client.getRoomByName("Room 1")->userList()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(a.client.userCount(), 1u);

    // Leaving the lobby ends the updates: the move below is not heard.
    ASSERT_TRUE(viewer.join("Room 5"));
    const auto heard = viewer.count<UserCountChangeEvent>();
    ASSERT_TRUE(a.join("Room 6"));
    syncWithZone(viewer);
    EXPECT_EQ(viewer.count<UserCountChangeEvent>(), heard);
    EXPECT_EQ(viewer.client.getRoomByName("Room 1")->userCount(), 1);
    // Coming back gives the list as it is now.
    ASSERT_TRUE(viewer.join("Lobby"));
    EXPECT_EQ(viewer.client.getRoomByName("Room 1")->userCount(), 0);
    EXPECT_EQ(viewer.client.getRoomByName("Room 6")->userCount(), 1);
}

TEST_F(ServerTest, JoinLeavesTheRoomJoinedBefore) {
    TestClient a, watcher;
    ASSERT_FALSE(a.connectAndLogin(server.port(), "A").empty());
    ASSERT_FALSE(watcher.connectAndLogin(server.port(), "W").empty());
    ASSERT_TRUE(watcher.join("Lobby"));
    ASSERT_TRUE(a.join("Lobby"));
    ASSERT_TRUE(watcher.waitForAny<UserEnterRoomEvent>());
    ASSERT_TRUE(a.join("Room 2"));

    auto joined = a.client.joinedRooms();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined.front()->name(), "Room 2");
    EXPECT_FALSE(a.client.getRoomByName("Lobby")->isJoined());
    EXPECT_TRUE(a.client.getRoomByName("Lobby")->userList().empty());

    ASSERT_TRUE(watcher.waitForAny<UserExitRoomEvent>());
    const auto* exit = watcher.last<UserExitRoomEvent>();
    EXPECT_EQ(exit->room->name(), "Lobby");
    EXPECT_EQ(exit->user->name(), "A");
    EXPECT_EQ(names(watcher.client.getRoomByName("Lobby")->userList()),
              (std::vector<std::string>{"W"}));
    auto lobby = watcher.client.getRoomByName("Lobby");
    EXPECT_TRUE(waitUntil([&] { return lobby->userCount() == 1; }, {&watcher.client}));

    // Joining the room one is in, or one that does not exist, is an error event.
    a.client.joinRoom("Room 2");
    ASSERT_TRUE(a.waitFor<RoomJoinErrorEvent>());
    a.client.joinRoom("Nowhere");
    ASSERT_TRUE(a.waitFor<RoomJoinErrorEvent>());
    EXPECT_EQ(a.last<RoomJoinErrorEvent>()->roomName, "Nowhere");
    EXPECT_EQ(a.client.joinedRooms().front()->name(), "Room 2");
}

TEST_F(ServerTest, ThreeUsersRacingIntoATwoUserRoomLeaveExactlyTwoInside) {
    for (int round = 0; round < 4; ++round) {
        const std::string room = "Room " + std::to_string(3 + round);
        TestClient a, b, c;
        for (TestClient* t : {&a, &b, &c})
            ASSERT_FALSE(t->connectAndLogin(server.port(), "racer").empty());
        a.client.joinRoom(room);
        b.client.joinRoom(room);
        c.client.joinRoom(room);
        auto settled = [&] {
            std::size_t n = 0;
            for (TestClient* t : {&a, &b, &c})
                n += t->count<RoomJoinEvent>() + t->count<RoomJoinErrorEvent>();
            return n == 3;
        };
        ASSERT_TRUE(waitUntil(settled, {&a.client, &b.client, &c.client}));
        std::vector<TestClient*> inside;
        for (TestClient* t : {&a, &b, &c})
            if (t->count<RoomJoinEvent>() == 1) inside.push_back(t);
        ASSERT_EQ(inside.size(), 2u) << room;
        // Both members agree on who is first (white).
        auto listOf = [&](TestClient* t) {
            auto r = t->client.getRoomByName(room);
            return names(r->userList());
        };
        ASSERT_TRUE(waitUntil(
            [&] { return listOf(inside[0]).size() == 2 && listOf(inside[1]).size() == 2; },
            {&inside[0]->client, &inside[1]->client}));
        EXPECT_EQ(listOf(inside[0]), listOf(inside[1]));
        for (TestClient* t : {&a, &b, &c}) {
            if (t->count<RoomJoinEvent>() == 0) {
                EXPECT_EQ(t->last<RoomJoinErrorEvent>()->errorMessage, "the room is full");
            }
        }
    }
}

TEST_F(ServerTest, UserVariablesReachOnlyTheUsersOfTheSendersRoom) {
    TestClient a, b, c, d;
    ASSERT_FALSE(a.connectAndLogin(server.port(), "A").empty());
    ASSERT_FALSE(b.connectAndLogin(server.port(), "B").empty());
    ASSERT_FALSE(c.connectAndLogin(server.port(), "C").empty());
    ASSERT_FALSE(d.connectAndLogin(server.port(), "D").empty());
    ASSERT_TRUE(a.join("Room 5"));
    ASSERT_TRUE(b.join("Room 5"));
    ASSERT_TRUE(c.join("Room 6"));
    ASSERT_TRUE(d.join("Room 6"));

    // Not the move variables: those of a game room go through its referee.
    const gameserver::VarList move = {
        {"theme", 0}, {"fromcol2", 3}, {"level", 1}, {"colour", 4}, {"score", -2147483647 - 1}};
    a.client.setUserVariables(move);
    ASSERT_TRUE(b.waitForAny<UserVariablesUpdateEvent>());
    const auto* e = b.last<UserVariablesUpdateEvent>();
    auto sender = e->user;
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->name(), "A");
    EXPECT_FALSE(sender->isItMe());
    EXPECT_EQ(e->changedVars,
              (std::vector<std::string>{"theme", "fromcol2", "level", "colour", "score"}));
    EXPECT_EQ(sender->variable("fromcol2"), 3);
    EXPECT_EQ(sender->variable("score"), -2147483647 - 1);
    EXPECT_FALSE(sender->variable("missing"));
    // The sender's own user holds the values at once.
    EXPECT_EQ(a.client.mySelf()->variable("colour"), 4);

    // D's update reaches C; A's never did, though it was sent first.
    d.client.setUserVariables({{"theme", 9}});
    ASSERT_TRUE(c.waitForAny<UserVariablesUpdateEvent>());
    ASSERT_EQ(c.count<UserVariablesUpdateEvent>(), 1u);
    EXPECT_EQ(c.last<UserVariablesUpdateEvent>()->user->name(), "D");

    // A later update overwrites only the names it sets.
    a.client.setUserVariables({{"theme", 1}});
    ASSERT_TRUE(b.waitFor<UserVariablesUpdateEvent>());
    EXPECT_EQ(sender->variable("theme"), 1);
    EXPECT_EQ(sender->variable("fromcol2"), 3);
    // The sender never hears its own updates, and a bad name is refused before sending.
    a.client.setUserVariables({{"", 1}});
    EXPECT_FALSE(a.warnings.empty());
    EXPECT_EQ(a.count<UserVariablesUpdateEvent>(), 0u);

    // A newcomer sees the variables the users hold.
    b.client.joinRoom("Lobby");
    TestClient late;
    ASSERT_FALSE(late.connectAndLogin(server.port(), "L").empty());
    ASSERT_TRUE(late.join("Room 5"));
    auto users = late.client.getRoomByName("Room 5")->userList();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0]->name(), "A");
    EXPECT_EQ(users[0]->variable("colour"), 4);
}

TEST_F(ServerTest, PublicMessagesCarryTheirSenderToTheRoom) {
    TestClient a, b, other;
    ASSERT_FALSE(a.connectAndLogin(server.port(), "A", kHostZone).empty());
    ASSERT_FALSE(b.connectAndLogin(server.port(), "B", kHostZone).empty());
    ASSERT_FALSE(other.connectAndLogin(server.port(), "O").empty());
    ASSERT_TRUE(a.join("The Lobby"));
    ASSERT_TRUE(b.join("The Lobby"));
    ASSERT_TRUE(other.join("Lobby"));

    a.client.sendPublicMessage("salama <b>é</b>");
    ASSERT_TRUE(b.waitForAny<PublicMessageEvent>());
    EXPECT_EQ(b.last<PublicMessageEvent>()->message, "salama <b>é</b>");
    EXPECT_EQ(b.last<PublicMessageEvent>()->sender->name(), "A");
    EXPECT_EQ(b.last<PublicMessageEvent>()->room->name(), "The Lobby");
    ASSERT_TRUE(a.waitForAny<PublicMessageEvent>());
    EXPECT_EQ(a.last<PublicMessageEvent>()->sender, a.client.mySelf());

    // Long texts are cut on a character boundary.
    std::string longText;
    while (longText.size() < 1100) longText += "é";
    b.client.sendPublicMessage(longText);
    ASSERT_TRUE(a.waitFor<PublicMessageEvent>());
    const std::string got = a.last<PublicMessageEvent>()->message;
    EXPECT_EQ(got.size(), 1024u);
    EXPECT_EQ(got, longText.substr(0, 1024));
    // So is a text longer than a whole frame, and its sender stays connected.
    b.client.sendPublicMessage(longText + std::string(100000, 'x'));
    ASSERT_TRUE(a.waitFor<PublicMessageEvent>());
    EXPECT_EQ(a.last<PublicMessageEvent>()->message, got);
    EXPECT_TRUE(b.client.isConnected());

    // Another zone's room hears nothing; a message without a room is refused.
    other.client.sendPublicMessage("ping");
    ASSERT_TRUE(other.waitForAny<PublicMessageEvent>());
    EXPECT_EQ(other.count<PublicMessageEvent>(), 1u);
    TestClient roomless;
    ASSERT_FALSE(roomless.connectAndLogin(server.port(), "R").empty());
    roomless.client.sendPublicMessage("anyone?");
    EXPECT_TRUE(waitUntil([&] { return !roomless.warnings.empty(); }, {&roomless.client}));
}

TEST_F(ServerTest, CreatedRoomIsAnnouncedAndRemovedWhenItEmpties) {
    TestClient host, guest, third;
    ASSERT_FALSE(host.connectAndLogin(server.port(), "Host", kHostZone).empty());
    ASSERT_FALSE(guest.connectAndLogin(server.port(), "Guest", kHostZone).empty());
    ASSERT_FALSE(third.connectAndLogin(server.port(), "Third", kHostZone).empty());
    for (TestClient* t : {&host, &guest, &third}) ASSERT_TRUE(t->join("The Lobby"));

    host.client.createRoom({"Host", true, 2, 0});
    for (TestClient* t : {&host, &guest, &third}) {
        ASSERT_TRUE(t->waitForAny<RoomAddedEvent>());
        EXPECT_EQ(t->last<RoomAddedEvent>()->room->name(), "Host");
        EXPECT_EQ(t->last<RoomAddedEvent>()->room->maxUsers(), 2);
    }
    ASSERT_TRUE(host.join("Host"));
    ASSERT_TRUE(guest.join("Host"));
    third.client.joinRoom("Host");
    ASSERT_TRUE(third.waitFor<RoomJoinErrorEvent>());

    // Refused creations come back as error events.
    struct Refusal {
        gameserver::RoomSettings settings;
        std::string why;
    };
    const std::vector<Refusal> refusals = {
        {{"Host", true, 2, 0}, "a room of that name exists"},
        {{"Big", true, 3, 0}, "maximum users out of range"},
        {{"Watched", true, 2, 4}, "rooms have no spectators"},
        {{" \t", true, 2, 0}, "the room needs a name"},
    };
    for (const auto& r : refusals) {
        third.client.createRoom(r.settings);
        ASSERT_TRUE(third.waitFor<RoomCreationErrorEvent>());
        EXPECT_EQ(third.last<RoomCreationErrorEvent>()->errorMessage, r.why);
    }
    TestClient preset;
    ASSERT_FALSE(preset.connectAndLogin(server.port(), "P").empty());
    preset.client.createRoom({"Mine", true, 2, 0});
    ASSERT_TRUE(preset.waitFor<RoomCreationErrorEvent>());

    host.client.joinRoom("The Lobby");
    ASSERT_TRUE(host.waitFor<RoomJoinEvent>());
    EXPECT_TRUE(third.client.getRoomByName("Host"));  // the guest is still inside
    guest.client.disconnect();
    for (TestClient* t : {&host, &third}) {
        ASSERT_TRUE(t->waitForAny<RoomRemovedEvent>());
        EXPECT_FALSE(t->client.getRoomByName("Host"));
    }
    // The name is free again.
    third.client.createRoom({"Host", true, 2, 0});
    ASSERT_TRUE(third.waitFor<RoomAddedEvent>());
}

TEST_F(ServerTest, RoomEventsCarryIncreasingSequenceNumbers) {
    RawConnection a(server.port()), b(server.port());
    ASSERT_GT(a.loginAs("A", kGameZone, "Room 7"), 0);
    ASSERT_GT(b.loginAs("B", kGameZone, "Room 7"), 0);
    auto entered = a.nextOf<gameserver::msg::UserEntered>();
    ASSERT_TRUE(entered);
    b.send(gameserver::msg::SetUserVariables{{{"theme", 1}}});
    b.send(gameserver::msg::SendPublicMessage{"hi"});
    auto vars = a.nextOf<gameserver::msg::UserVariablesUpdate>();
    auto text = a.nextOf<gameserver::msg::PublicMessage>();
    ASSERT_TRUE(vars && text);
    EXPECT_EQ(vars->seq, entered->seq + 1);
    EXPECT_EQ(text->seq, entered->seq + 2);
}

TEST(ServerLifecycle, ShutdownIsSeenAsConnectionLostWithItsReason) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    TestClient a, b;
    ASSERT_FALSE(a.connectAndLogin(server.port(), "A").empty());
    ASSERT_TRUE(b.connect(server.port()));
    EXPECT_EQ(server.stop(SIGTERM), 0);
    for (TestClient* t : {&a, &b}) {
        ASSERT_TRUE(t->waitForAny<ConnectionLostEvent>());
        EXPECT_EQ(t->last<ConnectionLostEvent>()->reason, "shutdown");
        EXPECT_FALSE(t->client.isConnected());
        // It is the last event, once, even after a late disconnect().
        t->client.disconnect();
        t->client.killConnection();
        t->client.processEvents();
        EXPECT_EQ(t->count<ConnectionLostEvent>(), 1u);
        EXPECT_TRUE(std::holds_alternative<ConnectionLostEvent>(t->events.back()));
    }
}

TEST(ServerLifecycle, AClientDestroyedWhileEventsArriveLeavesNothingRunning) {
    ServerProcess server({"--rate-limit", "100000"});
    ASSERT_TRUE(server.running());
    TestClient talker;
    ASSERT_FALSE(talker.connectAndLogin(server.port(), "Talker").empty());
    ASSERT_TRUE(talker.join("Room 6"));
    for (int round = 0; round < 5; ++round) {
        auto listener = std::make_unique<TestClient>();
        ASSERT_FALSE(listener->connectAndLogin(server.port(), "Listener").empty());
        ASSERT_TRUE(listener->join("Room 6"));
        for (int i = 0; i < 200; ++i) talker.client.sendPublicMessage("m" + std::to_string(i));
        ASSERT_TRUE(listener->waitForAny<PublicMessageEvent>());
        // Destroyed while its network thread is still queueing the rest.
        listener.reset();
        ASSERT_TRUE(talker.waitForAny<UserExitRoomEvent>());
        talker.events.clear();
    }
    EXPECT_TRUE(talker.client.isConnected());
}

TEST(ServerLifecycle, IdleConnectionsAreClosedWithTheReasonIdle) {
    // The busy client speaks every 0.1 s against a 2 s time-out: the margin
    // holds when the test, the server and other work share one loaded core.
    const auto idle = 2s;
    ServerProcess server({"--idle-timeout", "2"});
    ASSERT_TRUE(server.running());
    TestClient silent, busy;
    const auto beforeSilentLogin = Clock::now();
    ASSERT_FALSE(silent.connectAndLogin(server.port(), "Silent").empty());
    ASSERT_FALSE(busy.connectAndLogin(server.port(), "Busy").empty());
    auto lastSend = Clock::now();
    ASSERT_TRUE(waitUntil(
        [&] {
            if (Clock::now() - lastSend > 100ms) {
                busy.client.sendKeepAlive();
                lastSend = Clock::now();
            }
            return silent.count<ConnectionLostEvent>() > 0;
        },
        {&silent.client, &busy.client}));
    // Not before its time: the login was its last word.
    EXPECT_GE(Clock::now() - beforeSilentLogin, idle);
    EXPECT_EQ(silent.last<ConnectionLostEvent>()->reason, "idle");
    EXPECT_EQ(busy.count<ConnectionLostEvent>(), 0u);
    EXPECT_TRUE(busy.client.isConnected());
}

TEST(ClientConnection, FailureAndManualDisconnectAreReported) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    const int port = server.port();
    TestClient c;
    ASSERT_TRUE(c.connect(port));
    c.client.connect("127.0.0.1", port);  // already connected: ignored
    c.client.disconnect();
    ASSERT_TRUE(c.waitForAny<ConnectionLostEvent>());
    EXPECT_EQ(c.last<ConnectionLostEvent>()->reason, "manual");
    EXPECT_FALSE(c.client.isConnected());
    c.client.login("late");  // dropped with a warning, nothing queued
    EXPECT_FALSE(c.warnings.empty());

    // Reconnects on the same client; kill closes at once.
    ASSERT_TRUE(c.connect(port));
    c.client.killConnection();
    ASSERT_TRUE(c.waitFor<ConnectionLostEvent>());

    server.stop(SIGTERM);
    TestClient refused;
    refused.client.connect("127.0.0.1", port);
    ASSERT_TRUE(refused.waitForAny<ConnectionEvent>());
    EXPECT_FALSE(refused.last<ConnectionEvent>()->success);
    EXPECT_FALSE(refused.last<ConnectionEvent>()->error.empty());
}

TEST_F(ServerTest, ProcessEventsCalledFromAHandlerKeepsTheEventOrder) {
    TestClient a, b;
    ASSERT_FALSE(a.connectAndLogin(server.port(), "A").empty());
    ASSERT_FALSE(b.connectAndLogin(server.port(), "B").empty());
    ASSERT_TRUE(a.join("Room 4"));
    ASSERT_TRUE(b.join("Room 4"));
    ASSERT_TRUE(a.waitForAny<UserEnterRoomEvent>());

    // b's entry is the last thing the zone sends a before the messages (a is
    // not in the lobby: no counts reach it), so a's queue holds nothing but
    // what b says from now on.

    std::vector<std::string> seen;
    bool nested = false;
    auto handler = a.client.onPublicMessage().subscribe([&](const PublicMessageEvent& e) {
        seen.push_back(e.message);
        if (seen.back() != "1" || nested) return;
        nested = true;
        // A handler that pumps the queue itself, as a modal wait would.
        b.client.sendPublicMessage("3");
        waitUntil([&] { return std::count(seen.begin(), seen.end(), "3") > 0; }, {&a.client}, 5s);
    });
    b.client.sendPublicMessage("1");
    b.client.sendPublicMessage("2");
    // Both wait in a's queue before a processes anything, so the one
    // processEvents() call below holds "2" while the handler of "1" runs.
    ASSERT_TRUE(waitUntil([&] { return a.client.queuedCount() >= 2; }));
    a.client.processEvents();
    EXPECT_TRUE(nested);
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }, {&a.client}));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ClientConnection, DisconnectDuringTheHandshakeLeavesTheClientDisconnected) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    TestClient c;
    gameserver::ConfigData config;
    config.port = server.port();
    // The welcome races the disconnect: each round lets it run a little longer.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        c.events.clear();
        c.client.connect(config);
        const auto until = Clock::now() + std::chrono::microseconds(round % 150);
        while (Clock::now() < until) {
        }
        c.client.disconnect();
        auto ends = [&] {
            std::size_t n = 0;
            for (const auto& e : c.events) {
                const auto* connection = std::get_if<ConnectionEvent>(&e);
                n += std::holds_alternative<ConnectionLostEvent>(e) ||
                     (connection && !connection->success);
            }
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return ends() > 0; }, {&c.client}));
        ASSERT_FALSE(c.client.isConnected());
        ASSERT_EQ(ends(), 1u);
        EXPECT_EQ(c.last<ConnectionLostEvent>() ? c.last<ConnectionLostEvent>()->reason
                                                : c.last<ConnectionEvent>()->error,
                  "manual");
    }
    // And the client still connects for real afterwards.
    ASSERT_TRUE(c.connect(server.port()));
}

TEST(ClientHandlers, DroppedSubscriptionsAreNotCalled) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    gameserver::Client client;
    int first = 0, second = 0, logs = 0;
    auto dropped = client.onConnection().subscribe([&](const ConnectionEvent&) { ++first; });
    engine::SubscriptionSet all;
    all.add(client.onConnection().subscribe([&](const ConnectionEvent&) { ++second; }));
    all.add(
        client.onLog(gameserver::ClientLogLevel::Warning).subscribe([&](const auto&) { ++logs; }));
    dropped.reset();
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(waitUntil([&] { return second == 1; }, {&client}));
    EXPECT_EQ(first, 0);
    // Dropping the set removes every handler it holds.
    all.clear();
    client.disconnect();
    client.login("x");  // would warn
    int lost = 0;
    auto onLost = client.onConnectionLost().subscribe([&](const auto&) { ++lost; });
    ASSERT_TRUE(waitUntil([&] { return lost == 1; }, {&client}));
    EXPECT_EQ(logs, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
