// A game-server client in a process of its own, for the keep-alive tests: it
// logs in, enters a room, says so on its output and then only waits, so the
// test can stop the whole process (SIGSTOP) and see what the server makes of
// a client that falls silent.
//   keepalive_peer PORT ZONE ROOM NAME KEEPALIVE_SECONDS
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/Event.h"
#include "gameserver/client/Client.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: keepalive_peer PORT ZONE ROOM NAME KEEPALIVE_SECONDS\n");
        return 2;
    }
    gameserver::ConfigData config;
    config.port = std::atoi(argv[1]);
    config.zone = argv[2];
    const std::string room = argv[3];
    const std::string name = argv[4];
    config.keepAliveSeconds = std::atof(argv[5]);

    gameserver::Client client;
    engine::SubscriptionSet subscriptions;
    bool joined = false;
    bool over = false;
    subscriptions.add(client.onConnection().subscribe([&](const gameserver::ConnectionEvent& e) {
        if (e.success)
            client.login(name);
        else
            over = true;
    }));
    subscriptions.add(
        client.onLogin().subscribe([&](const gameserver::LoginEvent&) { client.joinRoom(room); }));
    subscriptions.add(client.onRoomJoin().subscribe([&](const gameserver::RoomJoinEvent&) {
        joined = true;
        std::printf("joined %s\n", room.c_str());
        std::fflush(stdout);
    }));
    subscriptions.add(
        client.onConnectionLost().subscribe([&](const gameserver::ConnectionLostEvent& e) {
            std::printf("lost %s\n", e.reason.c_str());
            std::fflush(stdout);
            over = true;
        }));
    client.connect(config);
    const pid_t parent = getppid();
    // Ends with its test: the connection's end or the parent's.
    while (!over && getppid() == parent) {
        client.processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return joined ? 0 : 1;
}
