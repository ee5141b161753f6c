#include "bench/perft/TurnEnumerator.h"

namespace {

struct Walker {
    const std::function<void(const Board&)>* visit;
    long turns = 0;

    // `b` has just made an accepted step with no choice pending.
    void stoppingPoint(const Board& b) {
        Board done = b;
        done.switchPlayer();
        ++turns;
        if (visit && *visit) (*visit)(done);
    }

    // Every further step from `b` (at the start of the turn or after a capture).
    void expand(const Board& b) {
        if (b.movedWithoutCapture) return;
        for (int r = 0; r < Board::rowsCount; ++r) {
            for (int c = 0; c < Board::colsCount; ++c) {
                if (!(b.board[r][c] & Board::PAWN_IS_ACTIVE)) continue;
                const uint8_t dirs = b.finalPath(c, r);
                for (int k = 0; k < 8; ++k) {
                    const uint8_t d = static_cast<uint8_t>(1 << k);
                    if (!(dirs & d)) continue;
                    Board next = b;
                    if (next.move(c, r, d) != 0) continue;
                    afterMove(next, c, r, d);
                }
            }
        }
    }

    void afterMove(const Board& b, int fromCol, int fromRow, uint8_t d) {
        if (!b.isWaitingCapture) {
            stoppingPoint(b);
            expand(b);
            return;
        }
        // The two ways: the first pawn of the approach line (beyond the target)
        // and the first pawn of the withdrawal line (behind the starting point).
        const Vector2 to = Board::computeInverseDirection(fromCol, fromRow, d);
        const Vector2 beyond =
            Board::computeInverseDirection(static_cast<int>(to.x), static_cast<int>(to.y), d);
        const Vector2 behind = Board::computeInverseDirection(fromCol, fromRow, Board::opposite(d));
        for (const Vector2& p : {beyond, behind}) {
            Board chosen = b;
            if (chosen.chooseCapture(static_cast<int>(p.x), static_cast<int>(p.y)) != 0) continue;
            stoppingPoint(chosen);
            expand(chosen);
        }
    }
};

}  // namespace

PawnLayout pawnLayout(const Board& b) {
    PawnLayout p;
    for (int i = 0; i < Board::rowsCount * Board::colsCount; ++i) {
        const uint64_t v = b.board[i / Board::colsCount][i % Board::colsCount] & Board::MASK_PAWN;
        if (i < 32)
            p.low |= v << (2 * i);
        else
            p.high |= v << (2 * (i - 32));
    }
    return p;
}

long forEachTurn(const Board& start, const std::function<void(const Board&)>& visit) {
    Walker w{&visit};
    w.expand(start);
    return w.turns;
}

long countTurns(const Board& start) {
    Walker w{nullptr};
    w.expand(start);
    return w.turns;
}
