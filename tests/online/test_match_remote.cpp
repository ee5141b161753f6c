// The remote seat: a whole online game on the real "SIMPLEWOOD" scene, the
// device's person playing white through its match and the peer playing black
// from a board of its own, each step reaching the other side through the
// game server. Both boards agree after every turn, and the game ends on the
// device with the board's winner.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "OnlineFixture.h"
#include "gameserver/protocol/MoveCodes.h"
#include "online/RoomInfoDisplay.h"
#include "rules/match/Match.h"
#include "scenes/GameScene.h"

namespace online_test {
namespace {

constexpr int kMove = gameserver::wireValue(gameserver::MoveCode::Step);
constexpr int kSwitch = gameserver::wireValue(gameserver::MoveCode::EndOfTurn);
constexpr int kChose = gameserver::wireValue(gameserver::MoveCode::CaptureChoice);

// One action of the side to move: a step, the choice of a capture, or the
// end of the turn.
struct Action {
    int code;
    int fromCol = 0, fromRow = 0, toCol = 0, toRow = 0;
};

// The step that removes the most opposing pawns (the first among equals),
// else one towards the nearest opposing pawn so that the game closes; the
// first marked pawn when a choice waits; the end of the turn when no step is
// left after one was made.
std::optional<Action> nextAction(const Board& b) {
    const int me = b.currentPlayer;
    if (b.isWaitingCapture) {
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c)
                if (b.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE)
                    return Action{kChose, 0, 0, c, r};
        return std::nullopt;
    }
    const int them = ~me & 3;
    const int before = b.countPawn(them);
    std::optional<Action> best;
    int bestScore = 0;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) {
            if ((b.getPawnAt(c, r) & Board::MASK_PAWN) != static_cast<uint32_t>(me)) continue;
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    if (dc == 0 && dr == 0) continue;
                    Board copy = b;
                    if (copy.move(c, r, c + dc, r + dr) != 0) continue;
                    int nearest = 99;
                    for (int rr = 0; rr < Board::rowsCount; ++rr)
                        for (int cc = 0; cc < Board::colsCount; ++cc)
                            if ((copy.getPawnAt(cc, rr) & Board::MASK_PAWN) ==
                                static_cast<uint32_t>(them))
                                nearest = std::min(nearest, std::max(std::abs(cc - c - dc),
                                                                     std::abs(rr - r - dr)));
                    const int gain =
                        before - copy.countPawn(them) + (copy.isWaitingCapture ? 1 : 0);
                    const int score = gain * 100 - nearest;
                    if (!best || score > bestScore) {
                        best = Action{kMove, c, r, c + dc, r + dr};
                        bestScore = score;
                    }
                }
        }
    if (best) return best;
    if (b.moveCount > 0) return Action{kSwitch};
    return std::nullopt;
}

// Plays `a` on `b`; 0 when the board took it.
int play(Board& b, const Action& a) {
    switch (a.code) {
        case kMove:
            return b.move(a.fromCol, a.fromRow, a.toCol, a.toRow);
        case kChose:
            return b.chooseCapture(a.toCol, a.toRow);
        case kSwitch:
            b.switchPlayer();
            return 0;
    }
    return -1;
}

class RemoteSeatGame : public OnlineFixture {
protected:
    RemoteSeatGame() { registerGameScenes(engine.scenes()); }

    GameSceneController& scene() { return *engine.scenes().findComponent<GameSceneController>(); }
    bool endShown() {
        const EndGameManager* end = scene().endDialog.get();
        return end && end->gameObject().activeInHierarchy();
    }
};

TEST_F(RemoteSeatGame, APersonHereAndTheRemotePlayerPlayAWholeGameThroughTheSameMatch) {
    SmartFoxManager& dev = deviceInLobby("Dev");
    Peer& peer = addPeer("Peer");
    settings().setInt("isOnline", 1);
    deviceJoins(dev, "Room 1");  // first in the room: white
    peerJoins(peer, "Room 1");
    ASSERT_TRUE(runUntil([&] { return dev.currentRoom->userList().size() == 2; }));
    RoomInfoDisplay::launchGame(*dev.currentRoom);
    ASSERT_TRUE(runUntil(
        [&] { return engine.scenes().isLoaded("SIMPLEWOOD") && board().currentPlayer != 0; }));
    codesUntilMarker(peer);  // the game start's switch

    Match* match = findMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->kind(), MatchKind::Online);
    EXPECT_EQ(&match->board(), &board());
    const Seat& white = match->seat(Board::PAWN_IS_WHITE);
    const Seat& black = match->seat(Board::PAWN_IS_BLACK);
    EXPECT_EQ(white.kind(), SeatKind::Person);
    EXPECT_TRUE(white.takesInput());
    EXPECT_EQ(black.kind(), SeatKind::Remote);
    EXPECT_FALSE(black.takesInput());
    EXPECT_FALSE(black.playsHere());
    EXPECT_EQ(black.name(), peer.name);

    // The peer's own board, from the same start.
    Board mirror = static_cast<const Board&>(board());
    std::vector<int> winners;
    const engine::Subscription over =
        board().onGameOver.subscribe([&](int w) { winners.push_back(w); });
    int turns = 0;
    while (winners.empty() && turns < 400) {
        ASSERT_EQ(mirror.currentPlayer, board().currentPlayer) << "turn " << turns;
        ASSERT_TRUE(mirror.getBoard() == board().getBoard()) << "turn " << turns;
        if (match->seat(board().currentPlayer).takesInput()) {
            // White's turn, played here; the peer replays what it hears.
            for (int k = 0; k < 60 && winners.empty() && board().currentPlayer == 1; ++k) {
                const std::optional<Action> a = nextAction(board());
                ASSERT_TRUE(a) << "white has nothing to do at turn " << turns;
                ASSERT_EQ(play(board(), *a), 0);
            }
            const std::size_t first = peer.consumed;
            const std::vector<int> heard = codesUntilMarker(peer);
            for (std::size_t i = 0; i < heard.size(); ++i) {
                const MoveMessage& m = peer.received[first + i];
                if (m.turn != kMove && m.turn != kChose && m.turn != kSwitch) continue;
                ASSERT_EQ(play(mirror, Action{m.turn, m.fromCol, m.fromRow, m.toCol, m.toRow}), 0)
                    << "a step heard by the peer does not play on its board";
            }
        } else {
            ASSERT_EQ(match->seat(board().currentPlayer).kind(), SeatKind::Remote);
            // Black's turn, played by the peer on its board and sent.
            for (int k = 0; k < 60 && mirror.currentPlayer == 2; ++k) {
                const std::optional<Action> a = nextAction(mirror);
                ASSERT_TRUE(a) << "black has nothing to do at turn " << turns;
                ASSERT_EQ(play(mirror, *a), 0);
                peer.send(a->code, a->fromCol, a->fromRow, a->toCol, a->toRow);
                if (mirror.countPawn(1) == 0) break;
            }
            ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1 || !winners.empty(); }))
                << "black's turn did not arrive at turn " << turns;
            codesUntilMarker(peer);  // whatever the device said meanwhile is not white's
        }
        ++turns;
    }
    ASSERT_FALSE(winners.empty()) << turns << " turns";
    EXPECT_GT(turns, 4);
    EXPECT_EQ(findMatch(), match) << "one match all game long";
    const int w = board().countPawn(1), b = board().countPawn(2);
    EXPECT_EQ(winners.front(), w == 0 ? 2 : b == 0 ? 1 : 3);
    ASSERT_TRUE(runUntil([&] { return endShown(); }));
    EXPECT_EQ(scene().endDialog->winner, winners.front());
}

}  // namespace
}  // namespace online_test
