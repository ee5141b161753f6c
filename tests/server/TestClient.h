/*
 * Wraps a game client so that tests can wait for its events and examine them afterwards. The
 * constructor subscribes a recorder to the client's events, and each one raised is appended to a
 * single list in order of arrival. The waiting methods pump the client through waitUntil and judge
 * progress by counting entries of one type in that list, so earlier events stay visible to later
 * checks.
 */
#pragma once
// A game-server client that records every event it raises, for the tests.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ServerProcess.h"
#include "engine/core/Event.h"
#include "gameserver/client/Client.h"

namespace testing_support {

inline constexpr const char* kGameZone = "quillonMMOV4";
inline constexpr const char* kHostZone = "quillonHostRooms";

// Any event of the client, as recorded.
using AnyEvent =
    std::variant<gameserver::ConnectionEvent, gameserver::ConnectionLostEvent,
                 gameserver::LoginEvent, gameserver::LoginErrorEvent, gameserver::LogoutEvent,
                 gameserver::RoomAddedEvent, gameserver::RoomRemovedEvent,
                 gameserver::RoomJoinEvent, gameserver::RoomJoinErrorEvent,
                 gameserver::RoomCreationErrorEvent, gameserver::UserEnterRoomEvent,
                 gameserver::UserExitRoomEvent, gameserver::UserCountChangeEvent,
                 gameserver::UserVariablesUpdateEvent, gameserver::PublicMessageEvent>;

class TestClient {
public:
    TestClient() {
        record(client.onConnection());
        record(client.onConnectionLost());
        record(client.onLogin());
        record(client.onLoginError());
        record(client.onLogout());
        record(client.onRoomAdded());
        record(client.onRoomRemoved());
        record(client.onRoomJoin());
        record(client.onRoomJoinError());
        record(client.onRoomCreationError());
        record(client.onUserEnterRoom());
        record(client.onUserExitRoom());
        record(client.onUserCountChange());
        record(client.onUserVariablesUpdate());
        record(client.onPublicMessage());
        subscriptions.add(client.onLog(gameserver::ClientLogLevel::Warning)
                              .subscribe([this](const std::string& s) { warnings.push_back(s); }));
    }

    bool connect(int port, const std::string& zone = kGameZone) {
        gameserver::ConfigData config;
        config.port = port;
        config.zone = zone;
        config.keepAliveSeconds = keepAliveSeconds;
        client.connect(config);
        // An event alone is not enough, as it also carries a success flag. The wait comes first,
        // so last() cannot be null when it is dereferenced.
        return waitFor<gameserver::ConnectionEvent>() &&
               last<gameserver::ConnectionEvent>()->success;
    }
    // Connects and logs in; returns the name the server settled on ("" on failure).
    std::string connectAndLogin(int port, const std::string& name,
                                const std::string& zone = kGameZone) {
        if (!connect(port, zone)) return "";
        client.login(name);
        // Only a login event ends this wait, so a refused login gives "" after the full ten
        // seconds.
        if (!waitFor<gameserver::LoginEvent>()) return "";
        return last<gameserver::LoginEvent>()->user->name();
    }
    bool join(const std::string& room) {
        // Counted before the request, so a join raised at any point after it is noticed: with one
        // join already recorded, the wait ends at two.
        const auto before = count<gameserver::RoomJoinEvent>();
        client.joinRoom(room);
        return waitUntil([&] { return count<gameserver::RoomJoinEvent>() > before; }, {&client});
    }

    template <class T>
    std::size_t count() const {
        std::size_t n = 0;
        for (const auto& e : events) n += std::holds_alternative<T>(e);
        return n;
    }
    // Searches from the newest event back and returns null if there is none of the type. The
    // pointer refers into the events vector, so copy what you need before pumping the client
    // again.
    template <class T>
    const T* last() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (const T* e = std::get_if<T>(&*it)) return e;
        return nullptr;
    }
    // Waits for one more event of the kind than there are now.
    template <class T>
    bool waitFor(Clock::duration timeout = 10s) {
        const auto before = count<T>();
        return waitUntil([&] { return count<T>() > before; }, {&client}, timeout);
    }
    // Unlike waitFor, an event recorded before the call satisfies this one.
    template <class T>
    bool waitForAny(Clock::duration timeout = 10s) {
        return waitUntil([&] { return count<T>() > 0; }, {&client}, timeout);
    }

    gameserver::Client client;
    double keepAliveSeconds = gameserver::kKeepAliveIntervalSeconds;  // for the next connect()
    std::vector<AnyEvent> events;
    std::vector<std::string> warnings;
    // Declared after the client and both vectors, so it is destroyed before them; keep that order,
    // since the callbacks write to the vectors.
    engine::SubscriptionSet subscriptions;

private:
    template <class T>
    void record(engine::Event<const T&>& event) {
        // The callback captures this, so the object has to stay at one address while subscribed.
        subscriptions.add(event.subscribe([this](const T& e) { events.emplace_back(e); }));
    }
};

}  // namespace testing_support
