#pragma once
// A real quillon-server on a loopback port, the game's engine with time
// stepped by hand (1/60 s a frame), a temporary settings file pointing the
// game at that server, and scripted peers: bare game-server clients that
// stand for the other device. Waiting means running frames and pumping the
// peers until a condition holds, within a wall-clock bound that only a
// failure reaches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board_view/EndGameManager.h"
#include "board_view/Laka.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "gameserver/client/Client.h"
#include "gameserver/protocol/MoveCodes.h"
#include "localization/TextLocalization.h"
#include "online/GameServerAddress.h"
#include "online/MoveMessage.h"
#include "online/OnlineGameScene.h"
#include "online/SmartFoxManager.h"
#include "rules/GameController.h"
#include "rules/board/Board4.h"
#include "tests/rules/match/StoredMatch.h"
#include "tests/server/ServerProcess.h"

namespace online_test {

using namespace std::chrono_literals;
inline constexpr const char* kPresetZone = "quillonMMOV4";
inline constexpr const char* kHostZone = "quillonHostRooms";
using gameserver::LegacyHostRoomCode;
using gameserver::MoveCode;
constexpr int code(MoveCode c) {
    return gameserver::wireValue(c);
}
constexpr int code(LegacyHostRoomCode c) {
    return gameserver::wireValue(c);
}

// The other device, scripted: what it hears of the device and what it sends.
class Peer {
public:
    Peer() {
        subs_.add(client.onConnection().subscribe([this](const auto& e) {
            connected = e.success;
            connectionAnswered = true;
        }));
        subs_.add(client.onLogin().subscribe([this](const auto& e) { name = e.user->name(); }));
        subs_.add(client.onRoomJoin().subscribe([this](const auto& e) { room = e.room->name(); }));
        subs_.add(client.onUserVariablesUpdate().subscribe([this](const auto& e) {
            if (auto m = MoveMessages::read(*e.user)) received.push_back(*m);
        }));
        subs_.add(client.onPublicMessage().subscribe([this](const auto& e) {
            chat.push_back({e.sender ? e.sender->name() : "", e.message});
        }));
    }

    void send(const MoveMessage& m) { client.setUserVariables(MoveMessages::toVariables(m)); }
    void send(int code, int fromCol = 0, int fromRow = 0, int toCol = 0, int toRow = 0) {
        send(MoveMessage{code, fromCol, fromRow, toCol, toRow});
    }
    // Codes heard so far, in order.
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& m : received) out.push_back(m.turn);
        return out;
    }

    gameserver::Client client;
    bool connectionAnswered = false, connected = false;
    std::string name, room;
    std::vector<MoveMessage> received;
    std::size_t consumed = 0;  // received messages read up to the last marker
    struct Line {
        std::string sender, text;
    };
    std::vector<Line> chat;

private:
    engine::SubscriptionSet subs_;
};

// A code no operation uses: sent last, its arrival at the peer shows that
// everything the device sent before it has arrived too.
inline constexpr int kMarker = 77;

// The first step the board would take now (from, to), scanning points in order.
inline std::optional<std::array<int, 4>> aLegalStep(const Board& board) {
    for (int col = 0; col < 9; ++col)
        for (int row = 0; row < 5; ++row)
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int tc = col + dc, tr = row + dr;
                    if ((dc == 0 && dr == 0) || tc < 0 || tc > 8 || tr < 0 || tr > 4) continue;
                    Board copy = board;
                    if (copy.move(col, row, tc, tr) == 0) return std::array{col, row, tc, tr};
                }
    return std::nullopt;
}

class OnlineFixture : public ::testing::Test {
protected:
    testing_support::ServerProcess server;
    engine::Engine engine;
    engine::LogCapture log;
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("quillon-online-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".json");
    // A game the scene finishes is saved in here, never in a real home's folder.
    std::filesystem::path dataDir = std::filesystem::path(::testing::TempDir()) /
                                    ("quillon-online-data-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::vector<std::unique_ptr<Peer>> peers;

    // The scripted peers send codes out of turn and markers no game has, to
    // see how the device reads them: the server relays them unchecked.
    explicit OnlineFixture(std::vector<std::string> serverArgs = {})
        : server(withRelay(std::move(serverArgs))) {
        std::filesystem::remove_all(dataDir);
        engine::StorageFolders::setDataDir(dataDir);
        engine::Settings::useFile(file).deleteAll();
        settings().setString(GameServerAddress::kHostKey, "127.0.0.1");
        settings().setInt(GameServerAddress::kPortKey, server.port());
        Board4& board = Board4::getInstance();
        board.nonHumanPlayer = 0;
        board.velaMasterPlayer = 0;
        board.reset();
    }
    static std::vector<std::string> withRelay(std::vector<std::string> args) {
        args.insert(args.begin(), {"--referee", "off"});
        return args;
    }
    ~OnlineFixture() override {
        engine.world().clear();
        Board4& board = Board4::getInstance();
        board.nonHumanPlayer = 0;
        board.velaMasterPlayer = 0;
        board.reset();
        GameServerAddress::clearOverride();
        std::filesystem::remove(file);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        engine::StorageFolders::setDataDir({});
        // A scene's start loads the interface texts for the whole process:
        // the next test of this program starts without them, as under ctest.
        TextLocalization::Reset();
    }

    engine::Settings& settings() { return engine::Settings::instance(); }
    Board4& board() { return Board4::getInstance(); }

    void frame() { engine.runFrame(1.0 / 60.0); }
    void pumpPeers() {
        for (auto& p : peers) p->client.processEvents();
    }
    // Frames (and peer events) until done() holds; false after `timeout`.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::steady_clock::duration timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            frame();
            pumpPeers();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            pumpPeers();
        }
    }
    int logged(std::string_view text) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }

    // A peer logged in to `zone` as `name` (the server may suffix it).
    Peer& addPeer(const std::string& name, const std::string& zone = kPresetZone) {
        peers.push_back(std::make_unique<Peer>());
        Peer& p = *peers.back();
        gameserver::ConfigData config;
        config.port = server.port();
        config.zone = zone;
        p.client.connect(config);
        EXPECT_TRUE(runUntil([&] { return p.connectionAnswered; })) << "no connection answer";
        EXPECT_TRUE(p.connected);
        p.client.login(name);
        EXPECT_TRUE(runUntil([&] { return !p.name.empty(); })) << "peer " << name << " not in";
        return p;
    }
    void peerJoins(Peer& p, const std::string& room) {
        p.client.joinRoom(room);
        EXPECT_TRUE(runUntil([&] { return p.room == room; })) << p.name << " not in " << room;
    }

    // The device's preset-room manager, connected, logged in as `name` (a made
    // up one when empty) and in "Lobby".
    SmartFoxManager& deviceInLobby(const std::string& name = "") {
        SmartFoxManager& m = SmartFoxManager::getInstance();
        EXPECT_TRUE(runUntil([&] { return m.Connected(); })) << "device not connected";
        if (!name.empty()) m.setPlayerName(name);
        m.login();
        EXPECT_TRUE(runUntil([&] {
            return m.LoginSuccess() && m.currentRoom && m.currentRoom->name() == "Lobby";
        })) << "device not in the lobby";
        return m;
    }
    void deviceJoins(SmartFoxManager& m, const std::string& room) {
        m.smarFox()->joinRoom(room);
        EXPECT_TRUE(runUntil([&] { return m.currentRoom && m.currentRoom->name() == room; }));
    }
    // Sends the marker from the device and waits until the peer has heard
    // it: the codes before it, since the last marker, are everything the
    // device sent meanwhile.
    std::vector<int> codesUntilMarker(Peer& p) {
        SmartFoxManager::getInstance().mySmartFox->setUserVariables(
            MoveMessages::toVariables(MoveMessage{kMarker}));
        std::size_t at = 0;
        const bool arrived = runUntil([&] {
            for (at = p.consumed; at < p.received.size(); ++at)
                if (p.received[at].turn == kMarker) return true;
            return false;
        });
        EXPECT_TRUE(arrived) << "the marker did not arrive";
        std::vector<int> since;
        for (std::size_t k = p.consumed; k < at && k < p.received.size(); ++k)
            since.push_back(p.received[k].turn);
        p.consumed = at + 1;
        return since;
    }
};

// The parts of a game scene that online play touches: the match, the game
// controller with its draw and end dialogs, the game start (Laka) and the
// online components as the game scenes hold them.
struct TestGameScene {
    static void build(engine::SceneBuild& b) {
        engine::GameObject& canvas = b.create("Canvas");
        canvas.addComponent<engine::RectTransform>();
        addStoredMatch(canvas);  // as the game scenes make theirs
        engine::GameObject& draw = b.create("DrawDialog", &canvas);
        draw.addComponent<engine::RectTransform>();
        draw.setActive(false);
        engine::GameObject& end = b.create("EndDialog", &canvas);
        end.setActive(false);
        EndGameManager& endDialog = end.addComponent<EndGameManager>();
        engine::GameObject& game = b.create("Game");
        GameController& controller = game.addComponent<GameController>();
        controller.drawDialog = &draw;
        controller.endGameDialog = &endDialog;
        game.addComponent<Laka>();
        addOnlineGameComponents(game, &draw);
    }
};

}  // namespace online_test
