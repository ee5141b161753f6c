#pragma once
// Positions drawn as text for the computer-opponent tests (five rows of nine
// characters, 'W' white, 'B' black, '.' empty, '*' a point left this turn), and
// how the tests print path steps and board states.
#include <array>
#include <ostream>
#include <string_view>

#include "ai/PathStep.h"
#include "rules/board/Board.h"
#include "tests/rules/board/BoardPrinter.h"

inline CellGrid drawn(const std::array<std::string_view, 5>& rows) {
    CellGrid g{};
    for (int r = 0; r < Board::rowsCount; ++r) {
        for (int c = 0; c < Board::colsCount; ++c) {
            switch (rows[r][c]) {
                case 'W':
                    g[r][c] = Board::PAWN_IS_WHITE;
                    break;
                case 'B':
                    g[r][c] = Board::PAWN_IS_BLACK;
                    break;
                case '*':
                    g[r][c] = Board::POSITION_IS_DIRTY;
                    break;
                default:
                    g[r][c] = 0;
            }
        }
    }
    return g;
}

inline int pawnsOf(const Board& b, uint32_t colour) {
    int n = 0;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if ((b.getPawnAt(c, r) & Board::MASK_PAWN) == colour) ++n;
    return n;
}

// A path step as gtest shows it, in the turn log's form "(col;row;dir)".
inline void PrintTo(const PathStep& s, std::ostream* os) {
    *os << describeStep(s);
}
