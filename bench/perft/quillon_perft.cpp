// quillon-perft: turn enumeration from the opening position.
//
//   quillon-perft [--engine board|bitboard] [--first 1|2] [--vela 0|1|2] [--depth N]
//
// For each depth 1..N prints the number of distinct complete turn sequences
// and the number of distinct positions (pawns and player to move) at the start
// of the next turn. `board` plays every step through the rules' Board;
// `bitboard` walks the same turns on the master's point sets.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/perft/PerftWalk.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: quillon-perft [--engine board|bitboard] [--first 1|2] [--vela 0|1|2] "
                 "[--depth 1..6]\n");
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
    PerftEngine engine = PerftEngine::Board;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--first") && hasValue) {
            if (!readInt(argv[++i], 1, 2, first)) return usage();
        } else if (!std::strcmp(argv[i], "--vela") && hasValue) {
            if (!readInt(argv[++i], 0, 2, vela)) return usage();
        } else if (!std::strcmp(argv[i], "--depth") && hasValue) {
            if (!readInt(argv[++i], 1, 6, depth)) return usage();
        } else if (!std::strcmp(argv[i], "--engine") && hasValue) {
            const char* e = argv[++i];
            if (!std::strcmp(e, "board"))
                engine = PerftEngine::Board;
            else if (!std::strcmp(e, "bitboard"))
                engine = PerftEngine::Bitboard;
            else
                return usage();
        } else {
            return usage();
        }
    }

    const std::vector<PerftLevel> levels = perft(engine, first, vela, depth);
    std::printf("first player %d, vela master %d\n", first, vela);
    std::printf("%-6s %14s %14s\n", "depth", "turns", "positions");
    for (int d = 0; d < depth; ++d)
        std::printf("%-6d %14ld %14ld\n", d + 1, levels[d].turns, levels[d].positions);
    return 0;
}
