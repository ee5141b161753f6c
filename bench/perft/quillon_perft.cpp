// quillon-perft: turn enumeration from the opening position.
//
//   quillon-perft [--first 1|2] [--vela 0|1|2] [--depth N]
//
// For each depth 1..N prints the number of distinct complete turn sequences
// and the number of distinct positions (pawns and player to move) at the start
// of the next turn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "rules/board/Board.h"
#include "rules/turns/TurnEnumerator.h"

namespace {

struct Totals {
    long turns = 0;
    std::unordered_set<PawnLayout, PawnLayoutHash> positions;
};

void walk(const Board& b, int depth, std::vector<Totals>& totals, int level) {
    forEachTurn(b, [&](const Board& next) {
        totals[level].turns += 1;
        totals[level].positions.insert(pawnLayout(next));
        if (level + 1 < depth) walk(next, depth, totals, level + 1);
    });
}

int usage() {
    std::fprintf(stderr, "usage: quillon-perft [--first 1|2] [--vela 0|1|2] [--depth 1..5]\n");
    return 2;
}

bool readInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1, vela = 0, depth = 3;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--first") && hasValue) {
            if (!readInt(argv[++i], 1, 2, first)) return usage();
        } else if (!std::strcmp(argv[i], "--vela") && hasValue) {
            if (!readInt(argv[++i], 0, 2, vela)) return usage();
        } else if (!std::strcmp(argv[i], "--depth") && hasValue) {
            if (!readInt(argv[++i], 1, 5, depth)) return usage();
        } else {
            return usage();
        }
    }

    Board b;
    b.map = Board::LINK_MAP;
    b.board = Board::INITIAL_POSITION;
    b.velaMasterPlayer = static_cast<uint32_t>(vela);
    b.updateBoard();
    b.switchPlayer(first);

    std::vector<Totals> totals(static_cast<size_t>(depth));
    walk(b, depth, totals, 0);
    std::printf("first player %d, vela master %d\n", first, vela);
    std::printf("%-6s %14s %14s\n", "depth", "turns", "positions");
    for (int d = 0; d < depth; ++d)
        std::printf("%-6d %14ld %14zu\n", d + 1, totals[d].turns, totals[d].positions.size());
    return 0;
}
