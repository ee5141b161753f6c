#pragma once
// The point-set rules held against the board: from one position at the start
// of a turn, every turn the walker of MasterRules lists must be accepted by a
// Board step by step and reach the same pawns after every step, and every
// turn the Board accepts (tried on every point in every direction, and every
// point as a capture choice) must be on that list; one step at a time,
// MasterTurnState must accept exactly the steps the Board accepts. For the
// tests and the long run in bench/master.
#include <string>

#include "ai/master/MasterRules.h"
#include "rules/board/Board.h"

// The pawns, player to move and vela master of a board.
MasterPosition masterPositionOf(const Board& b);

// A board at the start of a turn of p.toMove holding the pawns of p.
Board boardOf(const MasterPosition& p);

struct TwinComparison {
    long turns = 0;       // turns of the position
    long boardSteps = 0;  // steps tried on the board
    std::string fault;    // empty when the two agree
};

TwinComparison compareWithBoard(const MasterPosition& p);
