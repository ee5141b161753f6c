// The game scenes' own online parts, on the real "SIMPLEWOOD" scene against
// a scripted peer: the online object only in online games, each draw half's
// buttons telling the peer its answer, and "Menu" leaving online play.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "OnlineFixture.h"
#include "board_view/PauseManager.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "gameserver/protocol/MoveCodes.h"
#include "online/RoomInfoDisplay.h"
#include "rules/TakeBack.h"
#include "rules/VelaRegistration.h"
#include "rules/record/GameRecorder.h"
#include "rules/record/GameStore.h"
#include "scenes/GameRecording.h"
#include "scenes/GameScene.h"
#include "scenes/TakeBackControls.h"

namespace online_test {
namespace {

void press(engine::Button* b) {
    ASSERT_NE(b, nullptr);
    engine::PointerEvent e;
    b->onPointerClick(e);
}

class GameSceneOnline : public OnlineFixture {
protected:
    explicit GameSceneOnline(std::vector<std::string> serverArgs = {})
        : OnlineFixture(std::move(serverArgs)) {
        registerGameScenes(engine.scenes());
    }

    GameSceneController& scene() { return *engine.scenes().findComponent<GameSceneController>(); }
    // A game saved by a test belongs in a temporary folder, never the user's.
    static bool temporary(const std::filesystem::path& saved) {
        const auto inside = [&](const std::filesystem::path& folder) {
            return saved.lexically_normal().string().starts_with(
                (folder.lexically_normal() / "").string());
        };
        const std::filesystem::path users = engine::StorageFolders::fromEnvironment(
            "QUILLON_DATA_DIR", "XDG_DATA_HOME", ".local/share");
        return inside(::testing::TempDir()) && !inside(users);
    }
    engine::GameObject* onlineObject() { return engine.scenes().find("OnlineManager", true); }

    // The device ("Dev") and the peer in "Room 1", the first in it playing
    // white, the game loaded.
    Peer& startOnline(bool deviceWhite = true) {
        SmartFoxManager& dev = deviceInLobby("Dev");
        Peer& peer = addPeer("Peer");
        settings().setInt("isOnline", 1);
        if (deviceWhite) {
            deviceJoins(dev, "Room 1");
            peerJoins(peer, "Room 1");
        } else {
            peerJoins(peer, "Room 1");
            deviceJoins(dev, "Room 1");
        }
        EXPECT_TRUE(runUntil([&] { return dev.currentRoom->userList().size() == 2; }));
        RoomInfoDisplay::launchGame(*dev.currentRoom);
        EXPECT_TRUE(runUntil(
            [&] { return engine.scenes().isLoaded("SIMPLEWOOD") && board().currentPlayer != 0; }));
        codesUntilMarker(peer);
        return peer;
    }
};

TEST_F(GameSceneOnline, EachDrawHalfTellsThePeerItsAnswerNextToTheLocalOne) {
    Peer& peer = startOnline();
    ASSERT_TRUE(onlineObject() && onlineObject()->activeSelf());
    EXPECT_EQ(board().nonHumanPlayer, 2) << "first in the room, the device plays white";

    // The peer's offer: the device's half asks, the peer's half only waits.
    struct Case {
        bool accept;
        int code;
    };
    for (const Case c : {Case{true, code(MoveCode::WhiteAcceptsDraw)},
                         Case{false, code(MoveCode::WhiteRefusesDraw)}}) {
        scene().controller->proposeDraw();
        frame();
        ASSERT_TRUE(scene().drawAsk[0]->activeInHierarchy());
        ASSERT_TRUE(scene().drawOffer[1]->activeInHierarchy()) << "the peer offered";
        EXPECT_FALSE(scene().withdrawDraw[1]->interactable) << "nobody withdraws it here";
        press((c.accept ? scene().acceptDraw : scene().refuseDraw)[0].get());
        const std::vector<int> codes = codesUntilMarker(peer);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), c.code) << (c.accept ? "accepts" : "refuses");
        scene().controller->refuseDraw();
        frame();
    }

    // The device's offer carries its agreement to the peer, and its
    // withdrawal reaches the peer as a refusal.
    press(scene().pauseButton[0].get());
    press(scene().drawButton.get());
    ASSERT_TRUE(scene().drawOffer[0]->activeInHierarchy());
    std::vector<int> codes = codesUntilMarker(peer);
    const std::vector<int> offered = {code(MoveCode::DrawOffer), code(MoveCode::WhiteAcceptsDraw)};
    ASSERT_GE(codes.size(), offered.size());
    EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), offered);
    press(scene().withdrawDraw[0].get());
    codes = codesUntilMarker(peer);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), code(MoveCode::WhiteRefusesDraw));
    EXPECT_FALSE(scene().drawDialog->activeSelf());
}

// The peer answers the device's offer from its own device, which the dialog
// hears from the network rather than from its buttons. After a refusal so
// heard the game goes on unpaused, and the peer's own offer that follows is
// asked on the device's half (not shown as the device's again); accepting it
// ends the game as a draw on the device, as the peer's agreement went with
// its offer.
TEST_F(GameSceneOnline, AnOfferRefusedByThePeerLeavesNothingBehindForThePeersOwnOffer) {
    Peer& peer = startOnline();
    std::vector<int> over;
    auto sub = board().onGameOver.subscribe([&](int w) { over.push_back(w); });
    press(scene().pauseButton[0].get());
    press(scene().drawButton.get());
    ASSERT_TRUE(scene().drawOffer[0]->activeInHierarchy());
    codesUntilMarker(peer);
    peer.send(code(MoveCode::BlackRefusesDraw));
    ASSERT_TRUE(runUntil([&] { return !scene().drawDialog->activeSelf(); }));
    EXPECT_FALSE(PauseManager::isPaused) << "the refused offer left the game paused";
    EXPECT_FALSE(scene().controller->drawAccepted1 || scene().controller->drawAccepted2);

    peer.send(code(MoveCode::DrawOffer));
    peer.send(code(MoveCode::BlackAcceptsDraw));
    ASSERT_TRUE(runUntil([&] { return scene().controller->drawAccepted2; }));
    ASSERT_TRUE(scene().drawDialog->activeSelf());
    EXPECT_TRUE(scene().drawAsk[0]->activeInHierarchy()) << "the device is asked";
    EXPECT_FALSE(scene().drawOffer[0]->activeInHierarchy()) << "the offer is the peer's";
    EXPECT_TRUE(scene().acceptDraw[0]->interactable);
    EXPECT_FALSE(scene().controller->drawAccepted1) << "nobody accepted for the device";
    press(scene().acceptDraw[0].get());
    const std::vector<int> codes = codesUntilMarker(peer);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), code(MoveCode::WhiteAcceptsDraw));
    EXPECT_EQ(over, std::vector<int>{Board::PAWN_IS_BOTH});
}

// On black's device the whole screen is turned to face black: the half of
// the draw dialog that asks the device's player faces that player as black's
// own controls do, and the half that waits faces the peer's end.
TEST_F(GameSceneOnline, OnBlacksDeviceTheHalfThatAsksFacesTheDevicesPlayer) {
    startOnline(false);
    ASSERT_EQ(board().nonHumanPlayer, 1);
    // A rectangle's turn on the canvas, its parents' included, in [0, 360).
    auto turn = [](const engine::GameObject& o) {
        float sum = 0;
        for (const auto* rt = o.getComponent<engine::RectTransform>(); rt; rt = rt->parentRect())
            sum += rt->localRotation;
        return std::fmod(std::fmod(sum, 360.0f) + 360.0f, 360.0f);
    };
    scene().controller->proposeDraw();  // as the peer's offer opens it
    frame();
    ASSERT_TRUE(scene().drawAsk[1]->activeInHierarchy());
    const float own = turn(scene().pauseButton[1]->gameObject());
    EXPECT_FLOAT_EQ(turn(*scene().drawAsk[1]), own) << "the question faces away from black";
    EXPECT_FLOAT_EQ(turn(*scene().drawOffer[0]), std::fmod(own + 180.0f, 360.0f));
}

// The first step the board allows the player to move, tried on a copy.
// Either colour on the device: neither side's take-back control shows, and a
// take-back asked for in code after a local step is refused and leaves the
// board and the peer as they were.
class GameSceneOnlineColours : public GameSceneOnline,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(GameSceneOnlineColours, ATakeBackIsRefusedInARealOnlineGame) {
    const bool deviceWhite = GetParam();
    Peer& peer = startOnline(deviceWhite);
    TakeBackControls* controls = engine.scenes().findComponent<TakeBackControls>();
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(controls->takeBack);
    const int device = deviceWhite ? 1 : 2;
    if (!deviceWhite) {
        // White's turn comes from the peer, then black plays here.
        const auto white = aLegalStep(board());
        ASSERT_TRUE(white);
        peer.send(0, (*white)[0], (*white)[1], (*white)[2], (*white)[3]);
        peer.send(code(MoveCode::EndOfTurn));
        ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 2; }));
        EXPECT_TRUE(codesUntilMarker(peer).empty()) << "the peer's turn is not sent back";
    }
    ASSERT_EQ(board().currentPlayer, device);
    frames(2);
    for (int side : {0, 1}) {
        ASSERT_TRUE(controls->button[side]);
        EXPECT_FALSE(controls->button[side]->gameObject().activeInHierarchy()) << side;
    }

    const auto step = aLegalStep(board());
    ASSERT_TRUE(step);
    ASSERT_EQ(board().move((*step)[0], (*step)[1], (*step)[2], (*step)[3]), 0);
    frames(2);
    EXPECT_FALSE(controls->takeBack->allowedFor(device));
    const BoardState before = board().state();
    EXPECT_FALSE(controls->takeBack->takeBackStep());
    EXPECT_FALSE(controls->takeBack->takeBack());
    frames(2);
    EXPECT_EQ(board().state(), before);
    for (int side : {0, 1})
        EXPECT_FALSE(controls->button[side]->gameObject().activeInHierarchy()) << side;
    EXPECT_EQ(codesUntilMarker(peer), std::vector<int>{0}) << "the step and nothing after it";
}

INSTANTIATE_TEST_SUITE_P(Online, GameSceneOnlineColours, ::testing::Bool(), [](const auto& info) {
    return info.param ? "DeviceWhite" : "DeviceBlack";
});

// The vela handicap belongs to a local series: the server's board never
// applies it, so a device that did would refuse, or send, steps the other
// board does not allow. Whatever a local series left registered (the main
// player, or a name the online players also bear), an online game starts,
// and stays after a reset of its board, with no vela master; a local game
// still applies the registration.
struct VelaLeftOver {
    const char* registration;
    int playerMain;
};

class GameSceneOnlineVela : public GameSceneOnline,
                            public ::testing::WithParamInterface<VelaLeftOver> {};

TEST_P(GameSceneOnlineVela, AnOnlineGameNeverAppliesTheLocalSeriesVela) {
    const VelaLeftOver v = GetParam();
    settings().setString(VelaRegistration::kKey, v.registration);
    settings().setInt("playerMain", v.playerMain);
    startOnline();
    frames(3);
    EXPECT_EQ(board().velaMasterPlayer, 0u) << v.registration;
    board().reset();
    frames(3);
    EXPECT_EQ(board().velaMasterPlayer, 0u) << v.registration << " after a reset";
    EXPECT_EQ(settings().getString(VelaRegistration::kKey), v.registration)
        << "the local series keeps its registration";
}

INSTANTIATE_TEST_SUITE_P(Online, GameSceneOnlineVela,
                         ::testing::Values(VelaLeftOver{"Vela", 1}, VelaLeftOver{"Vela", 2},
                                           VelaLeftOver{"Dev", 1}, VelaLeftOver{"Peer", 1}),
                         [](const auto& info) {
                             return std::string(info.param.registration) +
                                    std::to_string(info.param.playerMain);
                         });

TEST_F(GameSceneOnline, ALocalGameStillAppliesTheRegisteredVela) {
    settings().setInt("isOnline", 0);
    settings().setString(VelaRegistration::kKey, "Blanc");  // white's name in French
    engine.scenes().loadScene("SIMPLEWOOD");
    ASSERT_TRUE(runUntil([&] { return board().currentPlayer != 0; }));
    frames(3);
    EXPECT_EQ(board().velaMasterPlayer, static_cast<uint32_t>(Board::PAWN_IS_WHITE));
}

// The real scene against a server that referees: the result the device
// reaches through its own dialogs (an agreed draw, a give-up) is the one the
// server decides and logs.
class GameSceneRefereed : public GameSceneOnline {
protected:
    GameSceneRefereed() : GameSceneOnline({"--referee", "on"}) {}
    // As startOnline, without the marker (the referee refuses codes no
    // game has).
    Peer& start() {
        SmartFoxManager& dev = deviceInLobby("Dev");
        Peer& peer = addPeer("Peer");
        settings().setInt("isOnline", 1);
        deviceJoins(dev, "Room 1");
        peerJoins(peer, "Room 1");
        EXPECT_TRUE(runUntil([&] { return dev.currentRoom->userList().size() == 2; }));
        RoomInfoDisplay::launchGame(*dev.currentRoom);
        EXPECT_TRUE(runUntil(
            [&] { return engine.scenes().isLoaded("SIMPLEWOOD") && board().currentPlayer != 0; }));
        return peer;
    }
    bool serverLogged(const std::string& line) {
        return runUntil([&] { return server.output().find(line) != std::string::npos; });
    }
};

TEST_F(GameSceneRefereed, TheDevicesDrawOfferAndThePeersAcceptanceAreTheServersDraw) {
    Peer& peer = start();
    press(scene().pauseButton[0].get());
    press(scene().drawButton.get());
    ASSERT_TRUE(scene().drawOffer[0]->activeInHierarchy());
    // The peer's acceptance only after the offer has reached the server.
    ASSERT_TRUE(runUntil([&] { return peer.codes().size() >= 2; })) << "the offer never came";
    peer.send(gameserver::wireValue(gameserver::MoveCode::BlackAcceptsDraw));
    EXPECT_TRUE(serverLogged("over in quillonMMOV4/Room 1: draw agreed (drawAgreed)"))
        << server.output();
    ASSERT_TRUE(runUntil([&] { return !scene().recorder->savedFile().empty(); }));
    const std::vector<GameStore::Entry> games = GameStore(GameRecording::gamesFolder()).list();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(writeResult(games[0].game.game.result), "draw agreed");
}

TEST_F(GameSceneRefereed, TheDevicesGiveUpIsTheServersResult) {
    start();
    press(scene().pauseButton[0].get());
    press(scene().giveUpButton.get());
    frame();
    press(scene().confirmGiveUp[0].get());
    EXPECT_TRUE(serverLogged("over in quillonMMOV4/Room 1: white gives up (gaveUp)"))
        << server.output();
    ASSERT_TRUE(runUntil([&] { return !scene().recorder->savedFile().empty(); }));
    const std::vector<GameStore::Entry> games = GameStore(GameRecording::gamesFolder()).list();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(writeResult(games[0].game.game.result), "white gives up");
}

TEST_F(GameSceneOnline, MenuLeavesTheGameRoomAndOnlinePlay) {
    Peer& peer = startOnline();
    press(scene().pauseButton[0].get());  // the pause menu, whose "Menu" leaves
    frame();
    ASSERT_TRUE(scene().pauseMenu->activeInHierarchy());
    press(scene().menuButton.get());
    ASSERT_TRUE(runUntil([] {
        SmartFoxManager* m = SmartFoxManager::existing();
        return m && m->currentRoom && m->currentRoom->name() == "Lobby";
    })) << "back in the lobby room";
    EXPECT_EQ(settings().getInt("isOnline"), 0);
    ASSERT_TRUE(runUntil([&] { return peer.client.getRoomByName("Room 1")->userCount() == 1; }));
}

// A local game left unfinished (its resume question put off with Cancel)
// outlives an online game played meanwhile: leaving that game by "Menu" ends
// online play first, and the recording of the online game must not take the
// local game's file for its own.
TEST_F(GameSceneOnline, LeavingAnOnlineGameKeepsTheLocalGameInProgress) {
    const std::filesystem::path inProgress = GameRecording::inProgressFile();
    ASSERT_TRUE(temporary(inProgress)) << inProgress;
    std::filesystem::create_directories(inProgress.parent_path());
    {
        std::ofstream out(inProgress);
        out << "a local game left unfinished\n";
    }
    startOnline();
    press(scene().pauseButton[0].get());
    frame();
    press(scene().menuButton.get());
    frames(3);
    EXPECT_EQ(settings().getInt("isOnline"), 0);
    EXPECT_TRUE(std::filesystem::exists(inProgress)) << "the local game in progress was removed";
    std::filesystem::remove(inProgress);
}

TEST_F(GameSceneOnline, ALocalGameKeepsTheOnlineObjectOffAndMakesNoConnection) {
    settings().setInt("isOnline", 0);
    engine.scenes().loadScene("SIMPLEWOOD");
    ASSERT_TRUE(runUntil([&] { return board().currentPlayer != 0; }));
    ASSERT_NE(onlineObject(), nullptr);
    EXPECT_FALSE(onlineObject()->activeSelf());
    // An offer and its refusal, which online would both reach the peer.
    press(scene().pauseButton[0].get());
    press(scene().drawButton.get());
    frame();
    ASSERT_TRUE(scene().refuseDraw[1]->gameObject().activeInHierarchy());
    press(scene().refuseDraw[1].get());
    board().endGame(Board::PAWN_IS_WHITE);
    ASSERT_TRUE(runUntil([&] { return scene().endMenuButton->gameObject().activeInHierarchy(); }));
    ASSERT_TRUE(runUntil([&] { return !scene().recorder->savedFile().empty(); }));
    EXPECT_TRUE(temporary(scene().recorder->savedFile())) << scene().recorder->savedFile();
    press(scene().endMenuButton.get());
    frames(3);
    EXPECT_EQ(SmartFoxManager::existing(), nullptr)
        << "leaving a local game does not touch online play";
}

// An online game that ends lands in the folder of finished games like a local
// one, and no game in progress is kept for it.
TEST_F(GameSceneOnline, AFinishedOnlineGameIsStoredAndNotOfferedAgain) {
    Peer& peer = startOnline();
    const std::filesystem::path inProgress = GameRecording::inProgressFile();
    peerJoins(peer, "Lobby");  // the opponent leaves: a draw
    ASSERT_TRUE(runUntil([&] { return !scene().recorder->savedFile().empty(); }));
    const std::vector<GameStore::Entry> games = GameStore(GameRecording::gamesFolder()).list();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].file, scene().recorder->savedFile());
    EXPECT_TRUE(temporary(games[0].file)) << games[0].file;
    EXPECT_EQ(writeResult(games[0].game.game.result), "draw");
    EXPECT_EQ(games[0].game.theme, "SIMPLEWOOD");
    EXPECT_FALSE(std::filesystem::exists(inProgress));
    frames(60);
    EXPECT_EQ(GameStore(GameRecording::gamesFolder()).list().size(), 1u) << "saved once";
}

// The capture of a side's last pawn, and the winner's device gone at once
// (a host-room winner says nothing and may quit before this device's referee
// has called the game): the board's result, not a draw.
class GameSceneLastCapture : public GameSceneOnline, public ::testing::WithParamInterface<int> {};

TEST_P(GameSceneLastCapture, AnOpponentWhoLeavesAfterTheLastCaptureLeavesTheBoardsResult) {
    const int emptied = GetParam();
    Peer& peer = startOnline();
    std::vector<int> winners;
    const engine::Subscription over =
        board().onGameOver.subscribe([&](int w) { winners.push_back(w); });
    for (auto& line : board().getBoard())
        for (uint32_t& cell : line)
            if ((cell & Board::MASK_PAWN) == static_cast<uint32_t>(emptied)) cell = 0;
    board().updateBoard();
    peerJoins(peer, "Lobby");
    ASSERT_TRUE(runUntil([&] { return !winners.empty(); }));
    frames(200);  // over three seconds of fixed steps with the room short of a player
    // Every call names the board's winner (the referee checks after each
    // update of the board, and the recorder keeps the first call).
    for (const int w : winners) EXPECT_EQ(w, ~emptied & 3);
    EXPECT_EQ(logged("the game is a draw"), 0);
}

INSTANTIATE_TEST_SUITE_P(Online, GameSceneLastCapture,
                         ::testing::Values(Board::PAWN_IS_WHITE, Board::PAWN_IS_BLACK),
                         [](const auto& info) {
                             return info.param == Board::PAWN_IS_WHITE ? "WhiteEmptied"
                                                                       : "BlackEmptied";
                         });

}  // namespace
}  // namespace online_test
