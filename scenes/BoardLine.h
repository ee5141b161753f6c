#pragma once
// The board in one line, rows from the top separated by '/': w, b or '.'.
// The game's log lines carry it, so that one grep finds a position again.
#include <cstdint>
#include <string>

#include "rules/board/Board.h"

inline std::string boardLine(const Board& b) {
    std::string out;
    for (int r = 0; r < Board::rowsCount; ++r) {
        if (r) out += '/';
        for (int c = 0; c < Board::colsCount; ++c) {
            const std::uint32_t p = b.getPawnAt(c, r) & Board::MASK_PAWN;
            out += p == Board::PAWN_IS_WHITE ? 'w' : p == Board::PAWN_IS_BLACK ? 'b' : '.';
        }
    }
    return out;
}
