#include "bench/perft/PerftWalk.h"

#include <cstdint>
#ifdef __GLIBC__
#include <malloc.h>
#endif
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
// The two 45-bit sets are packed into 12 bytes to keep the writes short.
class PairSet {
public:
    void insert(uint64_t white, uint64_t black) {
        const Key k{white | black << 45, uint32_t(black >> 19)};
        parts_[hash(k) >> (64 - kPartBits)].push_back(k);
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
                for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
                    Key& s = table[i];
                    if (s.lo == 0 && s.hi == 0) {
                        s = k;
                        ++n;
                        break;
                    }
                    if (s.lo == k.lo && s.hi == k.hi) break;
                }
            }
        }
        return n;
    }

private:
    // (0, 0) marks a free slot: the player who has just moved keeps a pawn.
    struct [[gnu::packed]] Key {
        uint64_t lo = 0;
        uint32_t hi = 0;
    };
    static_assert(sizeof(Key) == 12);
    static constexpr int kPartBits = 10;
    static uint64_t hash(const Key& k) {
        const uint64_t h =
            (k.lo * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.hi) * 0xC2B2AE3D27D4EB4Full);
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
        // Millions of freed set nodes leave the allocator work to do at its
        // next large request: it belongs to this walk, not to whatever runs next.
        seen.clear();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    } else {
        BitWalk w{depth, levels, std::vector<PairSet>(levels.size())};
        w.walk(MasterPosition::opening(first, vela), 0);
        for (size_t i = 0; i < levels.size(); ++i) levels[i].positions = w.seen[i].size();
    }
    return levels;
}
