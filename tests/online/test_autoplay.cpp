// The autoplay driver against a scripted peer: it meets the peer in a room,
// starts the game, and its character's moves are legal on the peer's own
// copy of the board, turn after turn, until the peer gives up.
#include <csignal>
#include <deque>
#include <optional>
#include <vector>

#include "OnlineFixture.h"
#include "engine/core/SceneManager.h"
#include "online/AutoPlay.h"
#include "scenes/OnlineLobby.h"

namespace online_test {
namespace {

TEST(AutoPlayNames, ACharacterIsNamedWithOrWithoutItsMarkInAnyCase) {
    EXPECT_EQ(AutoPlay::characterName("Glutton(AI)"), "Glutton(AI)");
    EXPECT_EQ(AutoPlay::characterName("glutton"), "Glutton(AI)");
    EXPECT_EQ(AutoPlay::characterName("MIXED(ai)"), "Mixed(AI)");
    for (const char* bad : {"", "(AI)", "Gluttonous", "Glutton (AI)", "Player"})
        EXPECT_FALSE(AutoPlay::characterName(bad)) << bad;
}

// One turn of the peer's side found on its own board: the step, and the
// choice when the step leaves one pending.
std::vector<MoveMessage> aTurnFor(const Board& board, int player) {
    for (int row = 0; row < Board::rowsCount; ++row)
        for (int col = 0; col < Board::colsCount; ++col) {
            const uint32_t cell = board.getPawnAt(col, row);
            if ((cell & Board::MASK_PAWN) != static_cast<uint32_t>(player) ||
                !(cell & Board::PAWN_IS_ACTIVE))
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                const Vector2 to = Board::computeInverseDirection(col, row, 1 << bit);
                Board probe = board;
                const int tc = static_cast<int>(to.x), tr = static_cast<int>(to.y);
                if (probe.move(col, row, tc, tr) != 0) continue;
                std::vector<MoveMessage> turn{{0, col, row, tc, tr}};
                if (probe.isWaitingCapture)
                    for (int r = 0; r < Board::rowsCount; ++r)
                        for (int c = 0; c < Board::colsCount; ++c)
                            if (turn.size() == 1 &&
                                (probe.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE))
                                turn.push_back({2, 0, 0, c, r});
                turn.push_back({1});
                return turn;
            }
        }
    return {};
}

// Plays a message on the peer's board as the peer's device would; the
// board's answer (0: done).
int replay(Board& board, const MoveMessage& m) {
    switch (m.turn) {
        case 0:
            return board.move(m.fromCol, m.fromRow, m.toCol, m.toRow);
        case 1: {
            const int before = board.currentPlayer;
            board.switchPlayer();
            return board.currentPlayer != before ? 0 : -1;
        }
        case 2:
            return board.chooseCapture(m.toCol, m.toRow);
    }
    return -2;
}

class AutoPlayGame : public OnlineFixture {
protected:
    AutoPlayGame() { engine.scenes().registerScene("SIMPLEWOOD", TestGameScene::build); }
};

TEST_F(AutoPlayGame, TheDriverMeetsThePeerAndPlaysLegalTurnsThroughTheBoard) {
    AutoPlay& driver = AutoPlay::begin("Glutton(AI)");
    driver.quitAtEnd = false;
    Peer& peer = addPeer("Peer");
    ASSERT_TRUE(runUntil([] {
        SmartFoxManager* m = SmartFoxManager::existing();
        return m && m->currentRoom && m->currentRoom->name() == "Room 1";
    })) << "the driver takes the first free room";
    peerJoins(peer, "Room 1");
    ASSERT_TRUE(runUntil([&] { return driver.player() != nullptr; })) << "no game started";
    EXPECT_EQ(board().nonHumanPlayer, 2) << "first in, the driver plays white; black is remote";
    EXPECT_EQ(settings().getInt("isOnline"), 1);

    // The peer's copy of the game, at the start: white to move.
    Board mirror = board();
    ASSERT_EQ(mirror.currentPlayer, 1);
    std::size_t read = 0;
    // Plays what the driver sent on the copy until the turn comes back.
    auto followTurn = [&] {
        bool moved = false;
        EXPECT_TRUE(runUntil(
            [&] {
                while (read < peer.received.size()) {
                    const MoveMessage& m = peer.received[read++];
                    // Each one is the driver's own and plays on the copy: the
                    // peer's messages do not come back.
                    const int result = replay(mirror, m);
                    EXPECT_EQ(result, 0) << "code " << m.turn << " " << MoveMessages::describe(m);
                    moved = moved || m.turn == 0;
                    if (m.turn == 1) return true;
                }
                return false;
            },
            30s))
            << "the driver's turn did not end";
        EXPECT_TRUE(moved);
        EXPECT_EQ(mirror.getBoard(), board().getBoard()) << "the two boards agree";
        EXPECT_EQ(mirror.currentPlayer, 2);
    };

    for (int turn = 0; turn < 3; ++turn) {
        followTurn();
        const std::vector<MoveMessage> reply = aTurnFor(mirror, 2);
        ASSERT_FALSE(reply.empty()) << "black has a move";
        for (const MoveMessage& m : reply) {
            ASSERT_EQ(replay(mirror, m), 0);
            peer.send(m);
        }
        ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }));
        EXPECT_EQ(mirror.getBoard(), board().getBoard());
    }

    peer.send(code(MoveCode::WhiteWins));  // black gives up
    ASSERT_TRUE(runUntil([&] { return driver.winner() != 0; }));
    EXPECT_EQ(driver.winner(), 1);
    EXPECT_TRUE(log.contains("Autoplay: game over, winner 1"));
    EXPECT_EQ(board().nonHumanPlayer, 2) << "the character never took the remote colour";
}

TEST_F(AutoPlayGame, AGameWhoseServerGoesAwayStopsTheCharacterWithNoResult) {
    AutoPlay& driver = AutoPlay::begin("Glutton(AI)");
    driver.quitAtEnd = false;
    Peer& peer = addPeer("Peer");
    ASSERT_TRUE(runUntil([] {
        SmartFoxManager* m = SmartFoxManager::existing();
        return m && m->currentRoom && m->currentRoom->name() == "Room 1";
    }));
    peerJoins(peer, "Room 1");
    ASSERT_TRUE(runUntil([&] { return driver.player() != nullptr; }));
    server.stop(SIGKILL);
    ASSERT_TRUE(runUntil([&] { return driver.lostConnection(); }));
    frames(5);
    EXPECT_FALSE(driver.player()->activeSelf()) << "the character plays no more";
    EXPECT_EQ(driver.winner(), 0);
    EXPECT_TRUE(log.contains("Autoplay: the connection to the server ended during the game"));
}

// Started on another scene (the home menu), a host-room host goes to the
// lobby scene by itself and opens its room there.
TEST_F(AutoPlayGame, AHostRoomDriverGoesToTheLobbySceneByItself) {
    engine.scenes().registerScene("Menu", [](engine::SceneBuild& b) { b.create("MenuRoot"); });
    engine.scenes().registerScene("OnlineLobby", buildOnlineLobby);
    engine.scenes().loadScene("Menu");
    frame();
    AutoPlay& driver = AutoPlay::begin("Glutton(AI)");
    driver.quitAtEnd = false;
    driver.hostRole = "host";
    Peer& watcher = addPeer("Watcher", kHostZone);
    peerJoins(watcher, "The Lobby");
    ASSERT_TRUE(runUntil([&] {
        for (const auto& room : watcher.client.roomList())
            if (room->isGame()) return true;
        return false;
    })) << "the host's room never opened";
    EXPECT_TRUE(log.contains("Autoplay: going to the lobby scene"));
}

}  // namespace
}  // namespace online_test
