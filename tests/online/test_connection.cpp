// The connections to the game server and the login: where the game
// connects, the connect button, the player's name, a second manager, the
// losses of the connection, and the host-room connection holder.
#include <regex>

#include "OnlineFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "online/ConnectionProcessManager.h"
#include "online/LobbyCounters.h"
#include "online/SmartFoxConnection.h"
#include "online/SmartFoxInterface.h"
#include "scenes/OnlineGameParts.h"

namespace online_test {
namespace {

// Follows a connection from the stored address to a named login and on to its loss. Host and port
// come from Settings or an override for the run, SmartFoxManager connects there, and the button
// and name label follow its state. The address tests stand alone; the others share OnlineFixture's
// server, engine and log, and let frames run until the awaited state appears. One manager is
// stored at a time, so tests use existing() to look without creating and getInstance() where
// creating is fine. The host-room holder keeps a separate client of its own.
TEST(GameServerAddress, StoredSettingsWithDefaultsAndARunOverride) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("quillon-address-" + std::to_string(::getpid()) + ".json");
    // The process id in the file name keeps test processes running side by side apart, and
    // deleteAll clears what an earlier run with the same id may have left.
    engine::Settings& s = engine::Settings::useFile(file);
    s.deleteAll();
    engine::LogCapture log;
    EXPECT_EQ(GameServerAddress::host(), "127.0.0.1");
    EXPECT_EQ(GameServerAddress::port(), 9933);

    s.setString(GameServerAddress::kHostKey, "games.example");
    s.setInt(GameServerAddress::kPortKey, 7000);
    EXPECT_EQ(GameServerAddress::host(), "games.example");
    EXPECT_EQ(GameServerAddress::port(), 7000);

    // Valid ports run from 1 to 65535. A bad one gives the default, neither clamped nor replaced
    // by the last good value: 65536 reads as 9933, not 65535 or 7000.
    for (int bad : {0, -1, 65536}) {
        s.setInt(GameServerAddress::kPortKey, bad);
        EXPECT_EQ(GameServerAddress::port(), 9933) << bad;
    }
    // An empty host counts as no host, so the default applies although the key is stored.
    s.setString(GameServerAddress::kHostKey, "");
    EXPECT_EQ(GameServerAddress::host(), "127.0.0.1");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "is not a port"));

    // At this point the stored host is empty and the stored port is 65536, so both answers below
    // can come only from the override.
    GameServerAddress::overrideForRun({"10.0.0.2", 9000});
    EXPECT_EQ(GameServerAddress::host(), "10.0.0.2");
    EXPECT_EQ(GameServerAddress::port(), 9000);
    EXPECT_EQ(s.getString(GameServerAddress::kHostKey), "") << "an override is never stored";
    GameServerAddress::clearOverride();
    std::filesystem::remove(file);
}

TEST(GameServerAddress, ParsesHostColonPort) {
    using A = GameServerAddress::Address;
    // The parentheses around the expected address are needed: the preprocessor would take the
    // comma inside the braces as a separator between macro arguments.
    EXPECT_EQ(GameServerAddress::parse("127.0.0.1:9933"), (A{"127.0.0.1", 9933}));
    EXPECT_EQ(GameServerAddress::parse("games.example:1"), (A{"games.example", 1}));
    EXPECT_EQ(GameServerAddress::parse("::1:65535"), (A{"::1", 65535})) << "the last colon counts";
    // Each text breaks one rule: a colon must be there, neither side may be empty, the port must
    // be from 1 to 65535, and its text must be digits to the end, with no sign, space or letter.
    for (const char* bad :
         {"", "host", ":9933", "host:", "host:0", "host:65536", "host:99x", "host:-5", "host: 80"})
        EXPECT_FALSE(GameServerAddress::parse(bad)) << bad;
}

using Connection = OnlineFixture;

// The connect button of the lobby screen, with its label.
struct ConnectButton {
    // Plain pointers to components that their game objects own; they are good only as long as
    // those objects live.
    engine::Button* button;
    engine::Text* label;
    ConnectionProcessManager* manager;
    static ConnectButton make() {
        engine::GameObject& o = engine::GameObject::create("Connect");
        engine::Button& b = o.addComponent<engine::Button>();
        engine::GameObject& text = engine::GameObject::create("Label", &o);
        engine::Text& t = text.addComponent<engine::Text>();
        engine::GameObject& holder = engine::GameObject::create("ConnectionProcess");
        // A component added to an active object wakes inside addComponent. Holding the object
        // inactive lets the button be set first; activating it then starts the manager with its
        // button in place.
        holder.setActive(false);
        auto& m = holder.addComponent<ConnectionProcessManager>();
        m.button = &b;
        holder.setActive(true);
        return {&b, &t, &m};
    }
};

TEST_F(Connection, TheConnectButtonBecomesUsableOnceConnectedAtTheStoredAddress) {
    const ConnectButton c = ConnectButton::make();
    EXPECT_EQ(c.label->text(), "Connex") << "no table loaded: the key shows";
    EXPECT_FALSE(c.button->interactable);
    // No frame has run since make(), so the manager must have been created while the holder was
    // being activated.
    SmartFoxManager* m = SmartFoxManager::existing();
    ASSERT_NE(m, nullptr) << "the button's task makes the manager";
    ASSERT_TRUE(runUntil([&] { return c.button->interactable; }));
    EXPECT_TRUE(m->Connected());
    // Being connected is enough for the button; the login comes later, when the player uses it.
    EXPECT_FALSE(m->LoginSuccess());
    EXPECT_EQ(c.label->text(), "Connex");
    EXPECT_EQ(c.manager->connected, "disconnex");
}

TEST_F(Connection, WithoutAServerTheButtonStaysUnusableAndNothingIsRetried) {
    // The port is stored before the server stops, so the attempt goes to a loopback port whose
    // listener has just gone.
    settings().setInt(GameServerAddress::kPortKey, server.port());
    server.stop();
    const ConnectButton c = ConnectButton::make();
    SmartFoxManager& m = SmartFoxManager::getInstance();
    // success starts as true so that the check below can pass only if the event itself reported a
    // failure.
    bool answered = false, success = true;
    auto sub = m.mySmartFox->onConnection().subscribe([&](const auto& e) {
        answered = true;
        success = e.success;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_FALSE(success);
    // Sixty further frames give a retry time to show itself; the unchanged state and the empty
    // queue then rule one out.
    frames(60);
    EXPECT_FALSE(m.Connected());
    EXPECT_FALSE(c.button->interactable);
    EXPECT_EQ(m.mySmartFox->queuedCount(), 0u) << "no second attempt";
}

TEST_F(Connection, AnEmptyNameBecomesAMadeUpOneThatLastsAndIsTheLoginName) {
    SmartFoxManager& m = SmartFoxManager::getInstance();
    const std::string name = m.PlayerName();
    // Two numbers from 0 to 999 without leading zeros: Player_7_42 matches, Player_07_42 and
    // Player_7_1000 do not.
    EXPECT_TRUE(std::regex_match(
        name, std::regex("Player_([0-9]|[1-9][0-9]{1,2})_([0-9]|[1-9][0-9]{1,2})")))
        << name;
    // A second read must give the same name, as a fresh draw on each call would make the login
    // name differ from the one shown.
    EXPECT_EQ(m.PlayerName(), name);
    deviceInLobby();
    EXPECT_EQ(m.PlayerName(), name);
    EXPECT_EQ(m.smarFox()->mySelf()->name(), name);
    EXPECT_TRUE(log.contains("Hello " + name));
}

TEST_F(Connection, TheNameTheServerSettlesOnIsThePlayersNameFromThenOn) {
    // This peer has to hold the name before the device logs in; \"rija\" then clashes with
    // \"Rija\" and the server hands back \"rija_2\".
    addPeer("Rija");
    engine::GameObject& label = engine::GameObject::create("Name");
    engine::Text& text = label.addComponent<engine::Text>();
    label.addComponent<DispName>();
    frames(2);
    // The label exists before any manager has a name and shows dots meanwhile; it takes the name
    // up in a later frame, hence the wait at the end.
    EXPECT_EQ(text.text(), "...");
    SmartFoxManager& m = deviceInLobby("rija");
    EXPECT_EQ(m.PlayerName(), "rija_2") << "names are unique without regard to case";
    ASSERT_TRUE(runUntil([&] { return text.text() == "rija_2"; }));
}

TEST_F(Connection, AManagerThatWakesWhileAnotherIsStoredGoesAwayWithoutConnecting) {
    SmartFoxManager& first = SmartFoxManager::getInstance();
    engine::GameObject& o = engine::GameObject::create("Second");
    // The second manager wakes within this call, finds the first one stored and gives up at once,
    // so its state can be checked without running a frame.
    SmartFoxManager& second = o.addComponent<SmartFoxManager>();
    EXPECT_EQ(second.mySmartFox, nullptr);
    // Destruction is only requested here, which keeps both references usable until the next frame
    // removes the object; they must not be touched after it.
    EXPECT_TRUE(o.destroyRequested());
    EXPECT_EQ(&SmartFoxManager::getInstance(), &first);
    frame();
    EXPECT_EQ(engine.scenes().find("Second"), nullptr);
}

TEST_F(Connection, ALossForAnyReasonButIdleKeepsTheManagerWhichTriesAgainByItself) {
    SmartFoxManager& m = deviceInLobby("Dev");
    server.stop(SIGTERM);  // the server says goodbye with "shutdown"
    ASSERT_TRUE(runUntil([&] { return !m.Connected(); }));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Connection was lost; reason is: shutdown"));
    EXPECT_FALSE(m.LoginSuccess()) << "no login on a connection that is gone";
    // The manager outlives the connection but hands out no client while there is none, so callers
    // have to check for null.
    EXPECT_EQ(m.smarFox(), nullptr);
    EXPECT_TRUE(m.link().showsLoss());
    EXPECT_EQ(m.link().reason(), "shutdown");
    ASSERT_TRUE(runUntil([&] { return logged("SmartFoxManager: connecting again") > 0; }));
    // The same object is still stored: the new attempt reuses the manager, and references to it
    // stay good.
    EXPECT_EQ(SmartFoxManager::existing(), &m);
}

class IdleConnection : public OnlineFixture {
protected:
    // The one-second timeout makes the server drop a quiet client soon. \"Menu\" must be
    // registered because the idle loss loads it.
    IdleConnection() : OnlineFixture({"--idle-timeout", "1"}) {
        engine.scenes().registerScene("Menu", [](engine::SceneBuild& b) { b.create("MenuRoot"); });
        // As the game registers it with its scenes.
        sendHomeOnIdleLoss();
    }
};

TEST_F(IdleConnection, AnIdleLossGoesHomeAndTheNextUseConnectsAnew) {
    SmartFoxManager& m = deviceInLobby("Dev");
    // The Ref turns false once the manager is destroyed, which a plain reference cannot tell; m
    // must not be used after the wait.
    engine::Ref<SmartFoxManager> old(&m);
    ASSERT_TRUE(runUntil([&] { return !old && engine.scenes().isLoaded("Menu"); }, 15s))
        << "the server closes idle connections";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Connection was lost; reason is: idle"));

    // The old manager is gone, so this creates a new one, which connects by itself but carries no
    // login over.
    SmartFoxManager& again = SmartFoxManager::getInstance();
    EXPECT_FALSE(again.LoginSuccess());
    EXPECT_TRUE(runUntil([&] { return again.Connected(); }));
}

TEST_F(Connection, TheHostRoomHolderKeepsItsClientThroughSceneChangesUntilDisconnected) {
    engine.scenes().registerScene("Other", [](engine::SceneBuild& b) { b.create("OtherRoot"); });
    SmartFoxConnection& holder = SmartFoxConnection::Instance();
    EXPECT_EQ(&SmartFoxConnection::Instance(), &holder);
    ASSERT_TRUE(holder.IsInitialized());
    EXPECT_TRUE(holder.smartFox->debug());
    gameserver::Client* client = holder.smartFox.get();
    client->connect("127.0.0.1", server.port());
    ASSERT_TRUE(runUntil([&] {
        // The test pumps this client itself, since at this point no interface has taken it over.
        client->processEvents();
        return client->isConnected();
    }));

    // The interface takes that client and asks nothing of the preset-room manager.
    engine::GameObject::create("Interface").addComponent<SmartFoxInterface>();
    EXPECT_EQ(SmartFoxInterface::getInstance().mySmartFox, client);
    EXPECT_EQ(SmartFoxManager::existing(), nullptr);

    engine.scenes().loadScene("Other");
    frames(2);
    ASSERT_EQ(SmartFoxConnection::existing(), &holder);
    // The same pointer and a live connection show that the client was kept, not replaced by a new
    // one that connected again.
    EXPECT_EQ(holder.smartFox.get(), client);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(&SmartFoxInterface::getInstance(), SmartFoxInterface::_instance.get());

    // The holder owns the client, so the raw pointer is not used from here on.
    holder.Disconnect();
    EXPECT_FALSE(holder.IsInitialized());
}

}  // namespace
}  // namespace online_test
