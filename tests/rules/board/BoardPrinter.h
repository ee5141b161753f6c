#pragma once
// How the tests show a board's state when two states differ: the cell words
// row by row, then the turn variables. Every test file that compares states
// includes this, so all of them print states the same way.
#include <cstdint>
#include <ostream>

#include "rules/board/Board.h"

inline void PrintTo(const BoardState& s, std::ostream* os) {
    for (const auto& line : s.board) {
        *os << "\n ";
        for (uint32_t w : line) *os << ' ' << w;
    }
    *os << "\n  map " << (s.map == Board::LINK_MAP ? "LINK_MAP" : "other") << ", vela "
        << s.velaMasterPlayer << ", player " << int{s.currentPlayer} << ", waiting "
        << s.isWaitingCapture << ", nonHuman " << s.nonHumanPlayer << ", selected " << s.lastCol
        << "," << s.lastRow << ", lastDirection " << int{s.lastDirection} << ", moves "
        << s.moveCount << ", taking " << s.takingWhite << "/" << s.takingBlack
        << ", movedWithoutCapture " << s.movedWithoutCapture;
}
