// The room list as a lobby sees it, on a real server: what entering the lobby
// gives, who hears of rooms being added and removed, and the order that the
// batched user counts keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "ServerProcess.h"
#include "TestClient.h"

using namespace testing_support;
namespace msg = gameserver::msg;
using gameserver::RoomAddedEvent;
using gameserver::RoomJoinErrorEvent;
using gameserver::RoomRemovedEvent;
using gameserver::ServerMessage;

namespace {

std::vector<std::string> roomNames(const gameserver::Client& c) {
    std::vector<std::string> out;
    for (const auto& r : c.roomList()) out.push_back(r->name());
    return out;
}

std::vector<std::string> addedRooms(const TestClient& t) {
    std::vector<std::string> out;
    for (const auto& e : t.events)
        if (const auto* a = std::get_if<RoomAddedEvent>(&e)) out.push_back(a->room->name());
    return out;
}

// Sends a join of no room and returns what arrived before its refusal. The
// zone answers it under its lock, after whatever it was sending then (a flush
// of the room list's changes included).
std::vector<ServerMessage> throughTheZone(RawConnection& c) {
    c.send(msg::JoinRoom{"Nowhere"});
    std::vector<ServerMessage> seen;
    for (;;) {
        auto m = c.next();
        if (!m) {
            ADD_FAILURE() << "no answer from the zone";
            return seen;
        }
        if (std::holds_alternative<msg::RoomJoinError>(*m)) return seen;
        seen.push_back(*m);
    }
}

// None of the room list's changes.
bool heardOfNoRoom(const std::vector<ServerMessage>& messages) {
    for (const auto& m : messages)
        if (std::holds_alternative<msg::RoomAdded>(m) ||
            std::holds_alternative<msg::RoomRemoved>(m) ||
            std::holds_alternative<msg::UserCountChange>(m))
            return false;
    return true;
}

TEST(ServerLobby, EnteringTheLobbyGivesTheRoomListAsItIsThen) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    const int port = server.port();
    RawConnection stranger(port);  // logged in, in no room: hears of nothing
    ASSERT_GT(stranger.loginAs("Stranger", kHostZone), 0);

    TestClient host1, guest1, late;
    ASSERT_FALSE(host1.connectAndLogin(port, "H1", kHostZone).empty());
    host1.client.createRoom({"H1", true, 2, 0});
    ASSERT_TRUE(host1.waitFor<RoomAddedEvent>());  // the creator is answered at once
    ASSERT_TRUE(host1.join("H1"));
    ASSERT_FALSE(guest1.connectAndLogin(port, "G1", kHostZone).empty());
    ASSERT_TRUE(guest1.join("H1"));

    // Created rooms do not reach a login; the lobby gives them, with their
    // counts, H1 too though its addition is likely still gathering with others.
    ASSERT_FALSE(late.connectAndLogin(port, "Late", kHostZone).empty());
    EXPECT_EQ(roomNames(late.client), (std::vector<std::string>{"The Lobby"}));
    ASSERT_TRUE(late.join("The Lobby"));
    EXPECT_EQ(roomNames(late.client), (std::vector<std::string>{"The Lobby", "H1"}));
    EXPECT_EQ(late.client.getRoomByName("H1")->userCount(), 2);
    EXPECT_EQ(late.client.getRoomByName("The Lobby")->userCount(), 1);

    // Rooms added later reach the lobby; none is announced twice.
    TestClient host2;
    ASSERT_FALSE(host2.connectAndLogin(port, "H2", kHostZone).empty());
    host2.client.createRoom({"H2", true, 2, 0});
    ASSERT_TRUE(host2.waitFor<RoomAddedEvent>());
    ASSERT_TRUE(host2.join("H2"));
    ASSERT_TRUE(
        waitUntil([&] { return late.client.getRoomByName("H2") != nullptr; }, {&late.client}));
    auto h2 = late.client.getRoomByName("H2");
    EXPECT_TRUE(waitUntil([&] { return h2->userCount() == 1; }, {&late.client}));
    EXPECT_EQ(addedRooms(late), (std::vector<std::string>{"H2"}));
    EXPECT_EQ(roomNames(late.client), (std::vector<std::string>{"The Lobby", "H1", "H2"}));
    EXPECT_TRUE(heardOfNoRoom(throughTheZone(stranger)));

    // Out of the lobby, additions no longer arrive, but the removal of a room
    // that its client still lists does.
    late.client.createRoom({"Late", true, 2, 0});
    ASSERT_TRUE(late.waitFor<RoomAddedEvent>());
    ASSERT_TRUE(late.join("Late"));
    TestClient host3;
    ASSERT_FALSE(host3.connectAndLogin(port, "H3", kHostZone).empty());
    host3.client.createRoom({"H3", true, 2, 0});
    ASSERT_TRUE(host3.waitFor<RoomAddedEvent>());
    ASSERT_TRUE(host3.join("H3"));
    host2.client.disconnect();  // H2 empties and goes
    ASSERT_TRUE(late.waitForAny<RoomRemovedEvent>());
    EXPECT_FALSE(late.client.getRoomByName("H2"));
    late.client.joinRoom("Nowhere");
    ASSERT_TRUE(late.waitFor<RoomJoinErrorEvent>());
    EXPECT_EQ(addedRooms(late), (std::vector<std::string>{"H2", "Late"}));
    EXPECT_FALSE(late.client.getRoomByName("H3"));
    EXPECT_TRUE(heardOfNoRoom(throughTheZone(stranger)));

    // Back in the lobby: the list as it is now, and its own room, which it
    // emptied on the way, goes with the next batch.
    ASSERT_TRUE(late.join("The Lobby"));
    EXPECT_TRUE(waitUntil(
        [&] { return late.client.getRoomByName("H3") && !late.client.getRoomByName("Late"); },
        {&late.client}));
    EXPECT_EQ(roomNames(late.client), (std::vector<std::string>{"The Lobby", "H1", "H3"}));
    EXPECT_EQ(late.client.getRoomByName("H3")->userCount(), 1);
}

TEST(ServerLobby, AViewerHearsOfEachRoomOnceAndOfNoneAfterLeaving) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    const int port = server.port();
    TestClient viewer, host, host2;
    ASSERT_FALSE(viewer.connectAndLogin(port, "V", kHostZone).empty());
    ASSERT_TRUE(viewer.join("The Lobby"));
    ASSERT_FALSE(host.connectAndLogin(port, "H", kHostZone).empty());
    ASSERT_FALSE(host2.connectAndLogin(port, "H2", kHostZone).empty());
    // Its own room is answered at once and not announced again with the
    // others; X's addition comes with the same batch or a later one.
    viewer.client.createRoom({"V", true, 2, 0});
    ASSERT_TRUE(viewer.waitFor<RoomAddedEvent>());
    host.client.createRoom({"X", true, 2, 0});
    ASSERT_TRUE(viewer.waitFor<RoomAddedEvent>());
    EXPECT_EQ(addedRooms(viewer), (std::vector<std::string>{"V", "X"}));

    // Once out, it hears nothing: not even of what another user of the lobby
    // hears of after it left.
    TestClient watcher;
    ASSERT_FALSE(watcher.connectAndLogin(port, "W", kHostZone).empty());
    ASSERT_TRUE(watcher.join("The Lobby"));
    ASSERT_TRUE(viewer.join("V"));
    host2.client.createRoom({"Y", true, 2, 0});
    ASSERT_TRUE(
        waitUntil([&] { return watcher.client.getRoomByName("Y") != nullptr; }, {&watcher.client}));
    viewer.client.joinRoom("Nowhere");
    ASSERT_TRUE(viewer.waitFor<RoomJoinErrorEvent>());
    EXPECT_EQ(addedRooms(viewer), (std::vector<std::string>{"V", "X"}));
    EXPECT_FALSE(viewer.client.getRoomByName("Y"));
}

// A raw connection that logs in and joins a room, keeping the join's reply.
struct RawMember {
    RawMember(int port, const std::string& name, const std::string& room) : c(port) {
        c.send(msg::Hello{});
        c.send(msg::Login{name, "", kGameZone});
        c.send(msg::JoinRoom{room});
        for (;;) {
            auto m = c.next();
            if (!m) return;
            if (auto* list = std::get_if<msg::RoomList>(&*m))
                for (const auto& r : list->rooms) listed[r.id] = r;
            if (auto* ok = std::get_if<msg::LoginOk>(&*m)) id = ok->user.id;
            if (auto* j = std::get_if<msg::RoomJoined>(&*m)) {
                joined = j->room;
                return;
            }
        }
    }
    RawConnection c;
    std::int32_t id = 0;
    gameserver::RoomInfo joined;
    std::map<std::int32_t, gameserver::RoomInfo> listed;  // the last list, by room id
};

TEST(ServerLobby, TheLobbysFramesKeepTheirPlaceAmongTheAnswers) {
    // A lobby's events to its members wait for a tick to be written; an answer
    // queued after them must not overtake them.
    ServerProcess server;
    ASSERT_TRUE(server.running());
    RawMember member(server.port(), "M", "Lobby");
    ASSERT_EQ(member.joined.name, "Lobby");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        RawMember other(server.port(), "O", "Lobby");
        ASSERT_NE(other.id, 0);
        // `other` is in: its entry was queued for `member` before this refusal.
        const auto before = throughTheZone(member.c);
        const bool entered = std::any_of(before.begin(), before.end(), [&](const auto& m) {
            const auto* e = std::get_if<msg::UserEntered>(&m);
            return e && e->user.id == other.id;
        });
        EXPECT_TRUE(entered);
    }
}

// Joins of `room` and `other` in turn, `rounds` times, then of `room` again.
std::string joinBurst(const std::string& room, const std::string& other, int rounds) {
    auto join = [](const std::string& name) {
        return gameserver::encodeFrame(gameserver::ClientMessage{msg::JoinRoom{name}});
    };
    std::string burst;
    for (int i = 0; i < rounds; ++i) burst += join(room) + join(other);
    return burst + join(room);
}

TEST(ServerLobby, BatchedCountsShowEachRoomsStatesInOrder) {
    ServerProcess server({"--rate-limit", "100000"});
    ASSERT_TRUE(server.running());
    const int port = server.port();
    const std::vector<std::string> rooms = {"Room 7", "Room 8", "Room 9", "Room 10"};
    const int rounds = 40;

    // In each room a historian stays throughout and records the count after
    // every event, by sequence number.
    std::vector<std::unique_ptr<RawMember>> historians;
    std::vector<std::map<std::uint64_t, std::int32_t>> history(rooms.size());
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        historians.push_back(std::make_unique<RawMember>(port, "H" + std::to_string(k), rooms[k]));
        ASSERT_NE(historians[k]->id, 0);
        history[k][historians[k]->joined.seq] = 1;
    }
    RawMember viewer(port, "V", "Lobby");
    ASSERT_NE(viewer.id, 0);

    // Churners go in and out of the rooms as fast as the server takes them,
    // each between its room and a room of its own, ending inside.
    std::vector<std::unique_ptr<RawMember>> churners;
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        const std::string parking = "Room " + std::to_string(k + 1);
        churners.push_back(std::make_unique<RawMember>(port, "C" + std::to_string(k), parking));
        ASSERT_EQ(churners[k]->joined.name, parking);
        churners[k]->c.sendBytes(joinBurst(rooms[k], parking, rounds));
    }
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        std::int32_t count = 1;
        for (int events = 0; events < 2 * rounds + 1;) {
            auto m = historians[k]->c.next();
            ASSERT_TRUE(m) << rooms[k] << " after " << events << " events";
            if (auto* e = std::get_if<msg::UserEntered>(&*m)) {
                history[k][e->seq] = ++count;
                ++events;
            } else if (auto* l = std::get_if<msg::UserLeft>(&*m)) {
                history[k][l->seq] = --count;
                ++events;
            }
        }
        ASSERT_EQ(count, 2);
    }

    // The viewer's states of each room: its list, then the batches, until the
    // last state of every room has arrived.
    std::map<std::int32_t, std::size_t> roomOf;
    std::vector<std::vector<msg::RoomUserCount>> seen(rooms.size());
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        const auto& listed = viewer.listed.at(historians[k]->joined.id);
        roomOf[listed.id] = k;
        seen[k].push_back({listed.id, listed.userCount, listed.seq});
    }
    auto settled = [&] {
        for (std::size_t k = 0; k < rooms.size(); ++k)
            if (seen[k].back().seq != history[k].rbegin()->first) return false;
        return true;
    };
    while (!settled()) {
        auto m = viewer.c.next();
        ASSERT_TRUE(m) << "the viewer did not get every room's last count";
        if (auto* batch = std::get_if<msg::UserCountChange>(&*m))
            for (const auto& c : batch->counts)
                if (roomOf.count(c.room)) seen[roomOf[c.room]].push_back(c);
    }
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        SCOPED_TRACE(rooms[k]);
        for (std::size_t i = 0; i < seen[k].size(); ++i) {
            const auto& s = seen[k][i];
            // A batch may repeat the state the list gave, never go back.
            if (i > 0) {
                EXPECT_GE(s.seq, seen[k][i - 1].seq);
            }
            ASSERT_TRUE(history[k].count(s.seq)) << "no such state: seq " << s.seq;
            EXPECT_EQ(s.userCount, history[k].at(s.seq)) << "at seq " << s.seq;
        }
    }
}

TEST(ServerLobby, ACountChangingWhileUsersEnterTheLobbyReachesThemAll) {
    ServerProcess server({"--rate-limit", "100000"});
    ASSERT_TRUE(server.running());
    const int port = server.port();
    const int rounds = 1000;
    RawMember churner(port, "Churner", "Room 11");
    ASSERT_EQ(churner.joined.name, "Room 11");
    std::atomic<int> joins{0};
    std::thread churn([&] {
        churner.c.sendBytes(joinBurst("Room 2", "Room 11", rounds));
        while (joins < 2 * rounds + 1) {
            auto m = churner.c.next();
            if (!m) return;
            if (std::holds_alternative<msg::RoomJoined>(*m)) ++joins;
        }
    });

    // Some enter while the counts change, the last ones once they have settled.
    std::vector<std::unique_ptr<TestClient>> entrants;
    auto enter = [&] {
        entrants.push_back(std::make_unique<TestClient>());
        TestClient& t = *entrants.back();
        ASSERT_FALSE(t.connectAndLogin(port, "E").empty());
        ASSERT_TRUE(t.join("Lobby"));
    };
    auto settled = [&](TestClient& t) {
        auto room2 = t.client.getRoomByName("Room 2");
        auto room11 = t.client.getRoomByName("Room 11");
        return waitUntil([&] { return room2->userCount() == 1 && room11->userCount() == 0; },
                         {&t.client});
    };
    for (int i = 0; i < 8; ++i) enter();
    churn.join();
    ASSERT_EQ(joins, 2 * rounds + 1);
    // Once a viewer has the last counts, nothing about them is left to send:
    // the late-comers have only their list to go by.
    ASSERT_TRUE(settled(*entrants.front()));
    for (int i = 0; i < 4; ++i) enter();

    for (std::size_t i = 0; i < entrants.size(); ++i) EXPECT_TRUE(settled(*entrants[i])) << i;
}

TEST(ServerLobby, AShutdownWithBatchesAndLobbyFramesPendingEndsCleanly) {
    ServerProcess server({"--rate-limit", "100000"});
    ASSERT_TRUE(server.running());
    const int port = server.port();
    std::vector<std::unique_ptr<RawMember>> viewers;
    for (int i = 0; i < 8; ++i) {
        viewers.push_back(std::make_unique<RawMember>(port, "V" + std::to_string(i), "Lobby"));
        ASSERT_NE(viewers.back()->id, 0);
    }
    // Counts to gather, and lobby traffic waiting for its tick, when the signal comes.
    RawMember churner(port, "Churner", "Room 12");
    ASSERT_EQ(churner.joined.name, "Room 12");
    std::string chatter;
    for (int i = 0; i < 200; ++i)
        chatter += gameserver::encodeFrame(
            gameserver::ClientMessage{msg::SendPublicMessage{"m" + std::to_string(i)}});
    ASSERT_TRUE(churner.c.sendBytes(joinBurst("Room 13", "Room 12", 200)));
    ASSERT_TRUE(viewers.front()->c.sendBytes(chatter));
    EXPECT_EQ(server.stop(SIGTERM), 0);
    for (auto& v : viewers) {
        EXPECT_TRUE(v->c.waitClosed(10s));
        EXPECT_EQ(v->c.lastBye(), "shutdown");
    }
    EXPECT_TRUE(churner.c.waitClosed(10s));
}

}  // namespace
