#include "bench/perft/PerftWalk.h"

#include <cstdint>
#include <unordered_set>

#include "ai/master/MasterRules.h"
#include "rules/board/Board.h"
#include "rules/turns/TurnEnumerator.h"

namespace {

// --- Through the board ----------------------------------------------------------

void walkBoard(const Board& b, int depth, std::vector<PerftLevel>& levels,
               std::vector<std::unordered_set<PawnLayout, PawnLayoutHash>>& seen, int level) {
    forEachTurn(b, [&](const Board& next) {
        levels[level].turns += 1;
        seen[level].insert(pawnLayout(next));
        if (level + 1 < depth) walkBoard(next, depth, levels, seen, level + 1);
    });
}

// --- On point sets ----------------------------------------------------------------

// Distinct (white, black) pairs. At depth 6 a single table would outgrow
// every cache and each insert would wait on memory, so keys are first
// appended to one of many partitions by their hash (sequential writes), and
// each partition is then deduplicated in a small table that stays in cache.
class PairSet {
public:
    void insert(uint64_t a, uint64_t b) {
        const uint64_t h = hash(a, b);
        parts_[h >> (64 - kPartBits)].push_back({a, b});
    }
    long size() const {
        long n = 0;
        std::vector<Key> table;
        for (const std::vector<Key>& part : parts_) {
            size_t slots = 16;
            while (slots < part.size() * 2) slots *= 2;
            table.assign(slots, Key{});
            const size_t mask = slots - 1;
            for (const Key& k : part) {
                for (size_t i = hash(k.a, k.b) & mask;; i = (i + 1) & mask) {
                    Key& s = table[i];
                    if (s.a == 0 && s.b == 0) {
                        s = k;
                        ++n;
                        break;
                    }
                    if (s.a == k.a && s.b == k.b) break;
                }
            }
        }
        return n;
    }

private:
    // (0, 0) marks a free slot: the player who has just moved keeps a pawn.
    struct Key {
        uint64_t a = 0, b = 0;
    };
    static constexpr int kPartBits = 10;
    static uint64_t hash(uint64_t a, uint64_t b) {
        const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
        return h ^ (h >> 29);
    }
    std::vector<std::vector<Key>> parts_ = std::vector<std::vector<Key>>(size_t{1} << kPartBits);
};

struct BitWalk {
    int depth;
    std::vector<PerftLevel>& levels;
    std::vector<PairSet> seen;

    void walk(const MasterPosition& p, int level) {
        auto visit = [&](const MasterPosition& next, const MasterStep*, int) {
            seen[level].insert(next.white, next.black);
            if (level + 1 < depth) walk(next, level + 1);
        };
        levels[level].turns += MasterRules::forEachTurn(p, visit);
    }
};

}  // namespace

std::vector<PerftLevel> perft(PerftEngine engine, int first, int vela, int depth) {
    std::vector<PerftLevel> levels(static_cast<size_t>(depth));
    if (engine == PerftEngine::Board) {
        Board b;
        b.map = Board::LINK_MAP;
        b.board = Board::INITIAL_POSITION;
        b.velaMasterPlayer = static_cast<uint32_t>(vela);
        b.updateBoard();
        b.switchPlayer(first);
        std::vector<std::unordered_set<PawnLayout, PawnLayoutHash>> seen(levels.size());
        walkBoard(b, depth, levels, seen, 0);
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i].positions = static_cast<long>(seen[i].size());
    } else {
        BitWalk w{depth, levels, std::vector<PairSet>(levels.size())};
        w.walk(MasterPosition::opening(first, vela), 0);
        for (size_t i = 0; i < levels.size(); ++i) levels[i].positions = w.seen[i].size();
    }
    return levels;
}
