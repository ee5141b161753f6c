#pragma once
// A recorded game as the positions it went through, one after each step, for
// a viewer that goes back and forth through the game: a step is one pawn move
// with its captures (a choice completed, or left pending), not a whole turn.
//
// The positions come from playing the record on a board from the opening, as
// the notation's parser does, so they are the very boards the rules give.
#include <cstddef>
#include <vector>

#include "rules/board/Board.h"
#include "rules/record/GameRecord.h"
#include "rules/record/Notation.h"

struct ReplayedStep {
    Step step;
    std::size_t turn = 0;   // index in the record's turns
    std::size_t index = 0;  // index in that turn's steps
    int player = 0;         // 1 white, 2 black
    BoardState after;       // the board as the step left it
};

struct GameReplay {
    BoardState opening;  // before the first step: the opening, no turn started
    std::vector<ReplayedStep> steps;

    // The board at a position: 0 is the opening, n the board after n steps
    // (clamped to the last one).
    const BoardState& at(std::size_t position) const;
    std::size_t size() const { return steps.size(); }
};

// Refuses a record that the rules do not allow, with the notation's error.
Parsed<GameReplay> replayGame(const GameRecord& record);
