#pragma once
// The walks of quillon-perft, shared with the master benchmark: per depth, the
// number of complete turn sequences and of distinct positions (pawns; the
// player to move is the depth's) at the start of the next turn, from the
// opening position.
#include <vector>

struct PerftLevel {
    long turns = 0;
    long positions = 0;
    friend bool operator==(const PerftLevel&, const PerftLevel&) = default;
};

enum class PerftEngine { Board, Bitboard };

std::vector<PerftLevel> perft(PerftEngine engine, int first, int vela, int depth);
