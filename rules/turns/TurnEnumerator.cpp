#include "rules/turns/TurnEnumerator.h"

#include <memory>
#include <vector>

namespace {

// Boards are copied by assignment into scratch boards kept per chain depth, so
// the walk allocates nothing once the deepest chain has been seen (a new
// Board builds its event lists; assignment copies the state only).
struct Walker {
    explicit Walker(const std::function<void(const Board&)>* visit) : visit(visit) {}

    const std::function<void(const Board&)>* visit;
    long turns = 0;
    std::vector<std::unique_ptr<Board>> scratch;  // [2 * depth] moves, [2 * depth + 1] choices
    Board done;

    Board& at(size_t i) {
        while (scratch.size() <= i) scratch.push_back(std::make_unique<Board>());
        return *scratch[i];
    }

    // `b` has just made an accepted step with no choice pending.
    void stoppingPoint(const Board& b) {
        ++turns;
        if (!visit || !*visit) return;
        done = b;
        done.switchPlayer();
        (*visit)(done);
    }

    // Every further step from `b` (at the start of the turn or after a capture).
    void expand(const Board& b, size_t depth) {
        if (b.movedWithoutCapture) return;
        for (int r = 0; r < Board::rowsCount; ++r) {
            for (int c = 0; c < Board::colsCount; ++c) {
                if (!(b.board[r][c] & Board::PAWN_IS_ACTIVE)) continue;
                const uint8_t dirs = b.finalPath(c, r);
                for (int k = 0; k < 8; ++k) {
                    const uint8_t d = static_cast<uint8_t>(1 << k);
                    if (!(dirs & d)) continue;
                    Board& next = at(2 * depth);
                    next = b;
                    if (next.move(c, r, d) != 0) continue;
                    afterMove(next, c, r, d, depth);
                }
            }
        }
    }

    void afterMove(const Board& b, int fromCol, int fromRow, uint8_t d, size_t depth) {
        if (!b.isWaitingCapture) {
            stoppingPoint(b);
            expand(b, depth + 1);
            return;
        }
        // The two ways: the first pawn of the approach line (beyond the target)
        // and the first pawn of the withdrawal line (behind the starting point).
        const Vector2 to = Board::computeInverseDirection(fromCol, fromRow, d);
        const Vector2 beyond =
            Board::computeInverseDirection(static_cast<int>(to.x), static_cast<int>(to.y), d);
        const Vector2 behind = Board::computeInverseDirection(fromCol, fromRow, Board::opposite(d));
        for (const Vector2& p : {beyond, behind}) {
            Board& chosen = at(2 * depth + 1);
            chosen = b;
            if (chosen.chooseCapture(static_cast<int>(p.x), static_cast<int>(p.y)) != 0) continue;
            stoppingPoint(chosen);
            expand(chosen, depth + 1);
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
    Walker w(&visit);
    w.expand(start, 0);
    return w.turns;
}

long countTurns(const Board& start) {
    Walker w(nullptr);
    w.expand(start, 0);
    return w.turns;
}
