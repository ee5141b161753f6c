/*
 * Plays endless random games on one Board, one action per call of step(): a capture choice, a pawn
 * step, or the end of a turn. A pending capture choice is settled before anything else. When the
 * player to move has no step at the start of a turn, or a side has run out of pawns, newGame()
 * resets the same board and play goes on. The counters for moves, choices, switches and games add
 * up over all games.
 */
#include "bench/rules/RandomPlayout.h"

// The low bit is forced on so the state never starts at 0; seeds 4 and 5 therefore give the same
// games. The map is set once, as newGame() leaves it alone.
RandomPlayout::RandomPlayout(uint64_t seed) : state_(seed | 1) {
    board_.map = Board::LINK_MAP;
    newGame();
}

// velaMasterPlayer is not reset, so it carries over from game to game.
void RandomPlayout::newGame() {
    board_.board = Board::INITIAL_POSITION;
    board_.currentPlayer = 0;
    board_.moveCount = 0;
    board_.lastDirection = 0;
    board_.isWaitingCapture = false;
    board_.movedWithoutCapture = false;
    board_.updateBoard();
    board_.switchPlayer(1 + static_cast<int>(next() & 1));
}

int RandomPlayout::step() {
    Board& b = board_;
    struct Candidate {
        int8_t col, row;
        uint8_t direction;
    };
    // Room for every direction from each of the 45 points, so count can't run past the end.
    Candidate options[45 * 8];
    int count = 0;
    if (b.isWaitingCapture) {
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c)
                if (b.board[r][c] & Board::POSITION_IS_WAITING_CAPTURE)
                    options[count++] = {static_cast<int8_t>(c), static_cast<int8_t>(r), 0};
        // The board must have marked at least one square, since the pick is taken modulo count.
        const Candidate pick = options[next() % count];
        ++choices;
        return b.chooseCapture(pick.col, pick.row);
    }
    // The vela master gets one step per turn: once moveCount is not 0, only ending the turn is
    // left.
    const bool blocked = b.movedWithoutCapture || (b.velaMasterPlayer != 0 && b.moveCount != 0 &&
                                                   b.velaMasterPlayer == b.currentPlayer);
    if (!blocked) {
        for (int r = 0; r < Board::rowsCount; ++r) {
            for (int c = 0; c < Board::colsCount; ++c) {
                if (!(b.board[r][c] & Board::PAWN_IS_ACTIVE)) continue;
                const uint8_t dirs = b.finalPath(c, r) & ~b.lastDirection;
                for (int k = 0; k < 8; ++k) {
                    const uint8_t d = static_cast<uint8_t>(1 << k);
                    if (!(dirs & d)) continue;
                    const Vector2 to = Board::computeInverseDirection(c, r, d);
                    const int tc = static_cast<int>(to.x), tr = static_cast<int>(to.y);
                    if (!Board::onBoard(tc, tr)) continue;
                    const uint32_t w = b.board[tr][tc];
                    if (w & (Board::MASK_PAWN | Board::POSITION_IS_DIRTY)) continue;
                    options[count++] = {static_cast<int8_t>(c), static_cast<int8_t>(r), d};
                }
            }
        }
    }
    // Stop a chain now and then even when it could go on.
    const bool stopEarly = b.moveCount > 0 && (next() & 3) == 0;
    if (count == 0 || stopEarly) {
        if (b.moveCount == 0 || b.countPawn(1) == 0 || b.countPawn(2) == 0) {
            ++games;
            newGame();
            // newGame() also calls switchPlayer, so it counts as a switch.
            ++switches;
            return 0;
        }
        ++switches;
        b.switchPlayer();
        return 0;
    }
    const Candidate pick = options[next() % count];
    ++moves;
    return b.move(pick.col, pick.row, pick.direction);
}
