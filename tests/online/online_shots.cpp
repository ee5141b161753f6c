// online_shots FOLDER: the lost and refused connections as the screens show
// them, in each language, against a real server on loopback that the program
// starts and kills: FOLDER/lobby-lost-<language>.png (the rooms page after
// the server went away), lobby-refused-<language>.png (a full server) and
// game-lost-<language>.png (a game whose server went away). For looking
// them over by eye; not a test: it checks nothing.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Widgets.h"
#include "online/GameServerAddress.h"
#include "online/RoomInfoDisplay.h"
#include "online/SmartFoxManager.h"
#include "rules/board/Board4.h"
#include "scenes/OnlineLobby.h"
#include "scenes/SceneRegistry.h"
#include "tests/scenes/ShotsStart.h"
#include "tests/server/ServerProcess.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace std::chrono_literals;

namespace {

// Takes three pictures for each language, each in its own block, so that one server, engine and
// set of clients is gone before the next starts. A block starts the server first, hands its port
// to Shooting, which stores it in Settings, then drives the scene to the wanted state and saves.
// Waiting goes through runUntil, which runs engine frames and the extra clients on this one thread
// until a condition holds or 20 seconds pass. A wait of runUntil that times out ends the program
// with 1, leaving the later pictures unwritten.
bool runUntil(Engine& eng, const std::function<bool()>& done,
              std::initializer_list<gameserver::Client*> peers = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        eng.runFrame(1.0 / 60.0);
        // The peers have no loop of their own here: unless they are pumped between frames, their
        // answers from the server are not handled and a wait on them runs to the deadline.
        for (auto* p : peers) p->processEvents();
        // Asked after the frame and the peers, so it sees the state they have just left; a
        // condition that already holds still costs one frame.
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

struct Shooting {
    // Declared before platform, so it is constructed first and destroyed last; the destructor's
    // detach still finds both alive.
    Engine eng;
    Platform platform;
    explicit Shooting(const fs::path& assets, const char* language, int port)
        : platform([&] {
              PlatformOptions o;
              o.headless = true;
              o.spriteFolders = {assets / "ui", assets / "themes",
                                 assets / "themes" / "SIMPLEWOOD"};
              return o;
          }()) {
        platform.attach(eng);
        registerScenes(eng.scenes());
        // Stored before the caller loads a scene or asks for the manager, because the connection
        // takes its address from these settings and the port belongs to this block's server.
        Settings& s = Settings::instance();
        s.setString("Langue", language);
        s.setString(GameServerAddress::kHostKey, "127.0.0.1");
        s.setInt(GameServerAddress::kPortKey, port);
        s.setString("miniName", "SIMPLEWOOD");
        // The board is a shared instance that outlives a Shooting, so a remote side set by the
        // previous language's game would otherwise still be there.
        Board4::getInstance().nonHumanPlayer = 0;
    }
    ~Shooting() { platform.detach(eng); }
    void save(const fs::path& file) {
        // 40 frames of 1/60 s give the screen about 0.67 s of engine time to settle before the
        // picture. A failed save is only reported, and the run goes on.
        for (int i = 0; i < 40; ++i) eng.runFrame(1.0 / 60.0);
        if (!platform.saveScreenshot(file.string()))
            std::fprintf(stderr, "not saved: %s\n", file.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path assets(QUILLON_ASSETS);
    for (const char* language : {"Français", "English", "Malagasy"}) {
        {
            testing_support::ServerProcess server;
            Shooting shot(assets, language, server.port());
            shot.eng.scenes().loadScene("OnlineLobby");
            shot.eng.runFrame(1.0 / 60.0);
            auto* refs = shot.eng.scenes().findComponent<OnlineLobbyRefs>();
            // A null refs stops here through the short circuit, before the lambda would use it.
            // The button turns interactable once the connection is up, which connect() below
            // relies on.
            if (!refs || !runUntil(shot.eng, [&] { return refs->connectButton->interactable; }))
                return 1;
            refs->nameField->setText("Rova");
            refs->connect();
            if (!runUntil(shot.eng, [] {
                    // existing() only looks; the wait must not create a manager itself. A current
                    // room means that login and entry are both done.
                    SmartFoxManager* m = SmartFoxManager::existing();
                    return m && m->currentRoom;
                }))
                return 1;
            // SIGKILL cannot be handled, so the server sends no goodbye and the client has to
            // notice the broken connection.
            server.stop(SIGKILL);
            if (!runUntil(shot.eng, [&] { return refs->linkDialog->activeSelf(); })) return 1;
            shot.save(*folder / (std::string("lobby-lost-") + language + ".png"));
        }
        {
            testing_support::ServerProcess server({"--max-connections", "1"});
            gameserver::Client other;
            other.connect("127.0.0.1", server.port());
            // The single place must be taken before the lobby loads; otherwise the lobby could get
            // it and no refusal would show.
            testing_support::waitUntil([&] { return other.isConnected(); }, {&other});
            Shooting shot(assets, language, server.port());
            shot.eng.scenes().loadScene("OnlineLobby");
            shot.eng.runFrame(1.0 / 60.0);
            auto* refs = shot.eng.scenes().findComponent<OnlineLobbyRefs>();
            if (!refs || !runUntil(shot.eng, [&] { return refs->linkDialog->activeSelf(); }))
                return 1;
            shot.save(*folder / (std::string("lobby-refused-") + language + ".png"));
        }
        {
            testing_support::ServerProcess server;
            Shooting shot(assets, language, server.port());
            Settings::instance().setString("nameJWhite", "Soa");
            SmartFoxManager& m = SmartFoxManager::getInstance();
            // No lobby scene is loaded in this block, so the manager is driven directly, and login
            // has to wait for the connection.
            if (!runUntil(shot.eng, [&] { return m.Connected(); })) return 1;
            m.setPlayerName("Rova");
            m.login();
            gameserver::Client peer;
            peer.connect("127.0.0.1", server.port());
            testing_support::waitUntil([&] { return peer.isConnected(); }, {&peer});
            peer.login("Soa", "", SmartFoxManager::ZONE);
            testing_support::waitUntil([&] { return peer.isLoggedIn(); }, {&peer});
            peer.joinRoom("Room 1");
            // The manager enters a room by itself after login; waiting for that keeps the join
            // below from overlapping it. The peer is pumped too, so its own join goes through.
            if (!runUntil(shot.eng, [&] { return m.currentRoom != nullptr; }, {&peer})) return 1;
            Settings::instance().setInt("isOnline", 1);
            m.smarFox()->joinRoom("Room 1");
            if (!runUntil(shot.eng,
                          [&] { return m.currentRoom && m.currentRoom->userList().size() == 2; },
                          {&peer}))
                return 1;
            RoomInfoDisplay::launchGame(*m.currentRoom);
            // A loaded scene is not enough: currentPlayer stays 0 until the game has begun, and
            // the loss must fall within a running game.
            if (!runUntil(shot.eng,
                          [&] {
                              return shot.eng.scenes().isLoaded("SIMPLEWOOD") &&
                                     Board4::getInstance().currentPlayer != 0;
                          },
                          {&peer}))
                return 1;
            for (int i = 0; i < 60; ++i) shot.eng.runFrame(1.0 / 60.0);
            server.stop(SIGKILL);
            if (!runUntil(shot.eng, [&] {
                    // The true also finds inactive objects, so the dialog can be found while still
                    // hidden; activeSelf tells whether it is shown.
                    GameObject* d = shot.eng.scenes().find("OnlineConnectionLostDialog", true);
                    return d && d->activeSelf();
                }))
                return 1;
            shot.save(*folder / (std::string("game-lost-") + language + ".png"));
        }
    }
    return 0;
}
