#pragma once
// A game-server client that records every event it raises, for the tests.
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "gameserver/client/Client.h"

namespace testing_support {

inline constexpr const char* kGameZone = "quillonMMOV4";
inline constexpr const char* kHostZone = "quillonHostRooms";

class TestClient {
public:
    TestClient() {
        for (int k = 0; k <= static_cast<int>(gameserver::EventKind::PublicMessage); ++k) {
            const auto kind = static_cast<gameserver::EventKind>(k);
            client.addEventListener(
                kind, [this](const gameserver::ClientEvent& e) { events.push_back(e); });
        }
        client.addLogListener(gameserver::ClientLogLevel::Warning,
                              [this](const std::string& s) { warnings.push_back(s); });
    }

    bool connect(int port, const std::string& zone = kGameZone) {
        gameserver::ConfigData config;
        config.port = port;
        config.zone = zone;
        client.connect(config);
        return waitFor(gameserver::EventKind::Connection) &&
               last(gameserver::EventKind::Connection)->getBool("success");
    }
    // Connects and logs in; returns the name the server settled on ("" on failure).
    std::string connectAndLogin(int port, const std::string& name,
                                const std::string& zone = kGameZone) {
        if (!connect(port, zone)) return "";
        client.login(name);
        if (!waitFor(gameserver::EventKind::Login)) return "";
        return last(gameserver::EventKind::Login)->getUser("user")->name();
    }
    bool join(const std::string& room) {
        const auto before = count(gameserver::EventKind::RoomJoin);
        client.joinRoom(room);
        return waitUntil([&] { return count(gameserver::EventKind::RoomJoin) > before; },
                         {&client});
    }

    std::size_t count(gameserver::EventKind kind) const {
        std::size_t n = 0;
        for (const auto& e : events) n += e.kind() == kind;
        return n;
    }
    const gameserver::ClientEvent* last(gameserver::EventKind kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind() == kind) return &*it;
        return nullptr;
    }
    // Waits for one more event of the kind than there are now.
    bool waitFor(gameserver::EventKind kind, Clock::duration timeout = 10s) {
        const auto before = count(kind);
        return waitUntil([&] { return count(kind) > before; }, {&client}, timeout);
    }
    bool waitForAny(gameserver::EventKind kind, Clock::duration timeout = 10s) {
        return waitUntil([&] { return count(kind) > 0; }, {&client}, timeout);
    }

    gameserver::Client client;
    std::vector<gameserver::ClientEvent> events;
    std::vector<std::string> warnings;
};

}  // namespace testing_support
