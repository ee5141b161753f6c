// One online game on this process's board against a scripted peer, over a
// real server: the colours, the relay of every local change, the replay of
// every code with nothing sent back, an older peer's echoes, draws,
// give-ups, the opponent leaving, and "isOnline" at 0.
#include <vector>

#include "OnlineFixture.h"
#include "engine/core/SceneManager.h"
#include "online/DrawManagerOnline.h"
#include "online/QuitOnline.h"
#include "online/RoomInfoDisplay.h"
#include "setup/LoadScene.h"

namespace online_test {
namespace {

constexpr int kSwitch = code(MoveCode::EndOfTurn);

class OnlineGame : public OnlineFixture {
protected:
    SmartFoxManager* dev = nullptr;
    Peer* peer = nullptr;
    std::vector<int> winners;
    engine::Subscription over;

    OnlineGame() {
        engine.scenes().registerScene("SIMPLEWOOD", TestGameScene::build);
        over = board().onGameOver.subscribe([this](int w) { winners.push_back(w); });
    }

    // The device ("Dev") and the peer ("Peer") meet in "Room 1", the first
    // to enter playing white, and the device loads the game as a full room's
    // line does.
    void startGame(bool deviceWhite, int isOnline = 1) {
        meet(deviceWhite, isOnline);
        launch();
    }
    void meet(bool deviceWhite, int isOnline = 1) {
        dev = &deviceInLobby("Dev");
        peer = &addPeer("Peer");
        settings().setInt("isOnline", isOnline);
        if (isOnline != 1) settings().setInt("playerMain", 1);
        if (deviceWhite) {
            deviceJoins(*dev, "Room 1");
            peerJoins(*peer, "Room 1");
        } else {
            peerJoins(*peer, "Room 1");
            deviceJoins(*dev, "Room 1");
        }
        ASSERT_TRUE(runUntil([&] { return dev->currentRoom->userList().size() == 2; }));
    }
    void launch() {
        RoomInfoDisplay::launchGame(*dev->currentRoom);
        ASSERT_TRUE(runUntil(
            [&] { return engine.scenes().isLoaded("SIMPLEWOOD") && board().currentPlayer != 0; }));
    }

    GameController& controller() { return *engine.scenes().findComponent<GameController>(); }
    engine::GameObject& drawDialog() { return *engine.scenes().find("DrawDialog", true); }
    DrawManagerOnline& drawOnline() { return *drawDialog().getComponent<DrawManagerOnline>(); }

    // Waits until the device has handled `n` more messages of the peer.
    void deviceHears(int n = 1) {
        const int before = logged("move recieved");
        ASSERT_TRUE(runUntil([&] { return logged("move recieved") >= before + n; }));
    }
    void peerSends(int code, int fc = 0, int fr = 0, int tc = 0, int tr = 0) {
        peer->send(code, fc, fr, tc, tr);
        deviceHears();
    }
};

// White's opening step into the centre, which captures by approach or by
// withdrawal: the board waits for the choice.
constexpr int kFromCol = 5, kFromRow = 2, kToCol = 4, kToRow = 2;
constexpr int kApproachCol = 3, kApproachRow = 2;

class OnlineGameColours : public OnlineGame, public ::testing::WithParamInterface<bool> {};

TEST_P(OnlineGameColours, TheRoomsFirstUserIsWhiteAndMovesFirstOnThisDevice) {
    const bool deviceWhite = GetParam();
    // The local preference for the first player does not reach an online game.
    settings().setInt("playerMain", 2);
    startGame(deviceWhite);

    EXPECT_EQ(board().nonHumanPlayer, deviceWhite ? 2 : 1);
    EXPECT_EQ(board().currentPlayer, 1);
    EXPECT_EQ(settings().getString("nameJWhite"), deviceWhite ? "Dev" : "Peer");
    EXPECT_EQ(settings().getString("nameJBlack"), deviceWhite ? "Peer" : "Dev");
    // The game start's first turn is nobody's step: nothing goes out.
    EXPECT_TRUE(codesUntilMarker(*peer).empty());

    controller().proposeDraw();
    auto* rt = drawDialog().getComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(rt->localRotation, deviceWhite ? 0.0f : 180.0f)
        << "black's device turns the draw dialog to face black";
    EXPECT_EQ(codesUntilMarker(*peer), std::vector<int>{code(MoveCode::DrawOffer)});
}

INSTANTIATE_TEST_SUITE_P(Online, OnlineGameColours, ::testing::Bool(), [](const auto& info) {
    return info.param ? "DeviceWhite" : "DeviceBlack";
});

TEST_F(OnlineGame, LocalStepsChoicesAndSwitchesReachThePeerAndAnOlderPeersEchoesAreRefused) {
    startGame(true);
    codesUntilMarker(*peer);

    ASSERT_EQ(board().move(kFromCol, kFromRow, kToCol, kToRow), 0);
    ASSERT_TRUE(board().isWaitingCapture);
    ASSERT_EQ(board().chooseCapture(kApproachCol, kApproachRow), 0);
    board().switchPlayer();
    ASSERT_EQ(board().currentPlayer, 2);
    const std::size_t first = peer->consumed;
    EXPECT_EQ(codesUntilMarker(*peer), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(peer->received[first], (MoveMessage{0, kFromCol, kFromRow, kToCol, kToRow}));
    EXPECT_EQ(peer->received[first + 1], (MoveMessage{2, 0, 0, kApproachCol, kApproachRow}));

    // An older peer's bridge sent each step it replayed back: the board here
    // refuses all three and so sends nothing on.
    const BoardState before = board().state();
    peerSends(0, kFromCol, kFromRow, kToCol, kToRow);
    peerSends(2, 0, 0, kApproachCol, kApproachRow);
    peerSends(kSwitch);
    EXPECT_EQ(board().state(), before);
    EXPECT_TRUE(codesUntilMarker(*peer).empty());
}

TEST_F(OnlineGame, ThePeersStepsChoicesAndSwitchesArePlayedHereAndNotSentBack) {
    startGame(false);
    codesUntilMarker(*peer);

    peerSends(0, kFromCol, kFromRow, kToCol, kToRow);
    EXPECT_EQ(board().getPawnAt(kToCol, kToRow) & Board::MASK_PAWN, Board::PAWN_IS_WHITE);
    EXPECT_TRUE(board().isWaitingCapture);
    peerSends(2, 0, 0, kApproachCol, kApproachRow);
    EXPECT_EQ(board().getPawnAt(kApproachCol, kApproachRow) & Board::MASK_PAWN, 0u);
    EXPECT_FALSE(board().isWaitingCapture);
    peerSends(kSwitch);
    EXPECT_EQ(board().currentPlayer, 2);
    EXPECT_TRUE(board().isHuman()) << "black is played here";
    EXPECT_TRUE(codesUntilMarker(*peer).empty()) << "the peer's own turn does not come back";

    // Black's turn here goes out, and only it.
    const auto step = aLegalStep(board());
    ASSERT_TRUE(step);
    ASSERT_EQ(board().move((*step)[0], (*step)[1], (*step)[2], (*step)[3]), 0);
    ASSERT_FALSE(board().isWaitingCapture);
    board().switchPlayer();
    const std::size_t first = peer->consumed;
    EXPECT_EQ(codesUntilMarker(*peer), (std::vector<int>{0, 1}));
    EXPECT_EQ(peer->received[first],
              (MoveMessage{0, (*step)[0], (*step)[1], (*step)[2], (*step)[3]}));
}

TEST_F(OnlineGame, WhatThePeerPlaysBeforeTheGameHereHasStartedIsPlayedOnceItHas) {
    meet(false);
    // White is quick: its whole first turn arrives while this device is
    // still in the lobby.
    peer->send(0, kFromCol, kFromRow, kToCol, kToRow);
    peer->send(2, 0, 0, kApproachCol, kApproachRow);
    peer->send(kSwitch);
    deviceHears(3);
    EXPECT_EQ(board().getPawnAt(kToCol, kToRow) & Board::MASK_PAWN, 0u) << "no game to play it on";
    launch();
    ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 2; }));
    EXPECT_EQ(board().getPawnAt(kToCol, kToRow) & Board::MASK_PAWN, Board::PAWN_IS_WHITE);
    EXPECT_EQ(board().getPawnAt(kApproachCol, kApproachRow) & Board::MASK_PAWN, 0u);
    EXPECT_TRUE(log.contains("Playing 3 move(s) received before the game started"));
}

TEST_F(OnlineGame, WhatAnOpponentSentBeforeLeavingIsNotPlayedInTheNextRoom) {
    meet(false);
    peer->send(0, kFromCol, kFromRow, kToCol, kToRow);
    deviceHears();
    deviceJoins(*dev, "Lobby");
    Peer& next = addPeer("Next");
    peerJoins(next, "Room 2");
    deviceJoins(*dev, "Room 2");
    ASSERT_TRUE(runUntil([&] { return dev->currentRoom->userList().size() == 2; }));
    launch();
    frames(30);
    EXPECT_EQ(board().getPawnAt(kToCol, kToRow) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(board().getPawnAt(kFromCol, kFromRow) & Board::MASK_PAWN, Board::PAWN_IS_WHITE);
}

TEST_F(OnlineGame, AStepTheBoardRefusesChangesNothingAndIsNotSentOn) {
    startGame(false);
    codesUntilMarker(*peer);
    const BoardState before = board().state();
    // A black pawn on white's turn, then a step off the board.
    peerSends(0, 3, 2, 4, 2);
    peerSends(0, 8, 4, 9, 4);
    EXPECT_EQ(board().state(), before);
    EXPECT_TRUE(codesUntilMarker(*peer).empty());
}

// Steps, choices and ends of turn of the peer belong to the peer's turn: on
// this device's turn they would play this device's side.
TEST_F(OnlineGame, ThePeersStepsOnThisDevicesTurnAreNotPlayed) {
    startGame(true);
    codesUntilMarker(*peer);
    const BoardState start = board().state();
    // White's opening step, legal on this device's turn.
    peerSends(0, kFromCol, kFromRow, kToCol, kToRow);
    EXPECT_EQ(board().state(), start) << "the peer moved this device's pawn";

    ASSERT_EQ(board().move(kFromCol, kFromRow, kToCol, kToRow), 0);
    const BoardState waiting = board().state();
    peerSends(2, 0, 0, kApproachCol, kApproachRow);
    EXPECT_EQ(board().state(), waiting) << "the peer chose this device's capture";
    ASSERT_EQ(board().chooseCapture(kApproachCol, kApproachRow), 0);
    peerSends(kSwitch);
    EXPECT_EQ(board().currentPlayer, Board::PAWN_IS_WHITE) << "the peer ended this device's turn";
    EXPECT_GE(logged("not its turn"), 3);
    EXPECT_EQ(codesUntilMarker(*peer), (std::vector<int>{0, 2}));
}

TEST_F(OnlineGame, UnknownCodesAreLoggedAndChangeNothing) {
    startGame(false);
    codesUntilMarker(*peer);
    const BoardState before = board().state();
    for (int code : {-1, 11, 100}) {
        const int errors = logged("Unknown move");
        peerSends(code, 1, 1, 1, 1);
        EXPECT_EQ(logged("Unknown move"), errors + 1) << "code " << code;
    }
    EXPECT_EQ(board().state(), before);
    EXPECT_TRUE(winners.empty());
    EXPECT_TRUE(codesUntilMarker(*peer).empty());
}

TEST_F(OnlineGame, TheGameOverCodesEndTheGameHereAndAreNotSentBack) {
    startGame(false);
    codesUntilMarker(*peer);
    struct Case {
        int code, winner;
    };
    for (const Case c : {Case{8, 2}, Case{9, 1}, Case{10, 3}}) {
        winners.clear();
        peerSends(c.code);
        EXPECT_EQ(winners, std::vector<int>{c.winner}) << "code " << c.code;
    }
    EXPECT_TRUE(codesUntilMarker(*peer).empty()) << "a received game over goes no further";
}

class OnlineGiveUp : public OnlineGame, public ::testing::WithParamInterface<bool> {};

TEST_P(OnlineGiveUp, GivingUpHereTellsThePeerItWon) {
    const bool deviceWhite = GetParam();
    startGame(deviceWhite);
    codesUntilMarker(*peer);
    // A player's give-up confirmation ends the game for the opponent.
    controller().endGame(deviceWhite ? 2 : 1);
    EXPECT_EQ(codesUntilMarker(*peer), std::vector<int>{deviceWhite ? code(MoveCode::BlackWins)
                                                                    : code(MoveCode::WhiteWins)});
}

INSTANTIATE_TEST_SUITE_P(Online, OnlineGiveUp, ::testing::Bool(), [](const auto& info) {
    return info.param ? "DeviceWhite" : "DeviceBlack";
});

TEST_F(OnlineGame, EachHalfOfTheDrawDialogTellsThePeerItsAnswer) {
    startGame(false);
    codesUntilMarker(*peer);
    DrawManagerOnline& draw = drawOnline();
    draw.AcceptDrawOnline(1);
    draw.RefuseDrawOnline(1);
    draw.AcceptDrawOnline(2);
    draw.RefuseDrawOnline(2);
    for (int other : {0, 3, -1}) {
        draw.AcceptDrawOnline(other);
        draw.RefuseDrawOnline(other);
    }
    EXPECT_EQ(codesUntilMarker(*peer), (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(OnlineGame, ADrawIsProposedAcceptedOnBothSidesAndEndsTheGameQuietly) {
    startGame(true);
    codesUntilMarker(*peer);

    controller().proposeDraw();
    EXPECT_EQ(codesUntilMarker(*peer), std::vector<int>{code(MoveCode::DrawOffer)});
    // An older peer's dialog tells the offer back; this one is open already.
    peerSends(code(MoveCode::DrawOffer));
    EXPECT_TRUE(drawDialog().activeSelf());
    EXPECT_TRUE(codesUntilMarker(*peer).empty());

    // White's half here, as its accept button does.
    controller().acceptDraw(1);
    drawOnline().AcceptDrawOnline(1);
    EXPECT_EQ(codesUntilMarker(*peer), std::vector<int>{code(MoveCode::WhiteAcceptsDraw)});
    EXPECT_TRUE(winners.empty()) << "one agreement is not a draw";

    peerSends(code(MoveCode::BlackAcceptsDraw));
    EXPECT_EQ(winners, std::vector<int>{3});
    EXPECT_FALSE(drawDialog().activeSelf());
    EXPECT_TRUE(codesUntilMarker(*peer).empty()) << "a drawn end sends nothing";
}

// The dialog the peer's offer opens here is no offer of this device's.
TEST_F(OnlineGame, ThePeersDrawOfferIsNotSentBack) {
    startGame(false);
    codesUntilMarker(*peer);
    peerSends(code(MoveCode::DrawOffer));
    EXPECT_TRUE(drawDialog().activeSelf());
    EXPECT_TRUE(codesUntilMarker(*peer).empty()) << "the offer came back";
    // This device's own offer still goes out.
    controller().refuseDraw();
    ASSERT_FALSE(drawDialog().activeSelf());
    controller().proposeDraw();
    EXPECT_EQ(codesUntilMarker(*peer), std::vector<int>{code(MoveCode::DrawOffer)});
}

TEST_F(OnlineGame, ARefusedDrawCanBeProposedAgainWithTheSameMessage) {
    startGame(true);
    codesUntilMarker(*peer);

    controller().proposeDraw();
    controller().acceptDraw(1);
    peerSends(code(MoveCode::BlackRefusesDraw));
    EXPECT_FALSE(drawDialog().activeSelf());
    EXPECT_FALSE(controller().drawAccepted1) << "a refusal clears both agreements";
    // The second proposal is the same five values as the last message.
    controller().proposeDraw();
    EXPECT_EQ(codesUntilMarker(*peer), (std::vector<int>{3, 3}));

    // And the other way: the peer proposes twice with a refusal of ours between.
    controller().refuseDraw();
    drawOnline().RefuseDrawOnline(1);
    EXPECT_FALSE(drawDialog().activeSelf());
    peer->send(code(MoveCode::DrawOffer));
    deviceHears();
    EXPECT_TRUE(drawDialog().activeSelf());
    controller().refuseDraw();
    peerSends(code(MoveCode::DrawOffer));
    EXPECT_TRUE(drawDialog().activeSelf()) << "the repeated proposal arrived";
}

TEST_F(OnlineGame, TheOpponentLeavingEndsTheGameAsADrawOnce) {
    startGame(true);
    codesUntilMarker(*peer);
    peerJoins(*peer, "Lobby");
    ASSERT_TRUE(runUntil([&] { return !winners.empty(); }));
    frames(200);  // four seconds of fixed steps with the room still short of a player
    EXPECT_EQ(winners, std::vector<int>{3});
}

// The winner's device may quit before the loser's referee has seen that the
// last capture ended the game: the board's winner stands, not a draw.
TEST_F(OnlineGame, AnOpponentLeavingAfterTheLastCaptureLeavesTheBoardsWinner) {
    startGame(true);
    codesUntilMarker(*peer);
    for (auto& line : board().board)
        for (uint32_t& w : line)
            if ((w & Board::MASK_PAWN) == Board::PAWN_IS_BLACK) w = 0;
    board().updateBoard();
    peerJoins(*peer, "Lobby");
    ASSERT_TRUE(runUntil([&] { return !winners.empty(); }));
    frames(50);
    EXPECT_EQ(winners, std::vector<int>{Board::PAWN_IS_WHITE});
}

TEST_F(OnlineGame, IsOnlineAtZeroKeepsTheBridgeOffAndSendsNothing) {
    startGame(true, 0);
    ASSERT_NE(engine.scenes().find("OnlineManager", true), nullptr);
    EXPECT_FALSE(engine.scenes().find("OnlineManager", true)->activeSelf());

    ASSERT_EQ(board().move(kFromCol, kFromRow, kToCol, kToRow), 0);
    ASSERT_EQ(board().chooseCapture(kApproachCol, kApproachRow), 0);
    board().switchPlayer();
    controller().proposeDraw();
    drawOnline().AcceptDrawOnline(1);
    drawOnline().RefuseDrawOnline(2);
    dev->SendMoveEvent(code(MoveCode::WhiteWins), 0, 0, 0, 0);
    EXPECT_TRUE(codesUntilMarker(*peer).empty());
}

TEST_F(OnlineGame, LeavingTheGameGoesBackToTheLobbyAndHearsNoOneThere) {
    startGame(true);
    engine::GameObject::create("Leave").addComponent<QuitOnline>();
    EXPECT_EQ(settings().getInt("isOnline"), 0);
    ASSERT_TRUE(runUntil([&] { return dev->currentRoom->name() == "Lobby"; }));

    // Someone met in the lobby is not an opponent: its messages are not played.
    Peer& stranger = addPeer("Stranger");
    peerJoins(stranger, "Lobby");
    const int ignored = logged("ignored: not the other player");
    stranger.send(code(MoveCode::WhiteWins));
    ASSERT_TRUE(runUntil([&] { return logged("ignored: not the other player") > ignored; }));
    frames(100);
    EXPECT_TRUE(winners.empty());
}

}  // namespace
}  // namespace online_test
