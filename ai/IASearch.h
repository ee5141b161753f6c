#pragma once
// The pause-free pieces of the computer's move search. IAPlayer runs them from
// its exploration tasks, which add the pauses and the order in which branches
// progress; tests and tools can run them directly.
//
// One exploration step tries one direction for the pawn standing on a point,
// on its own fresh evaluation board, and says what the search records and from
// which position it goes on:
//   - Skipped: the direction is not a legal step of this chain;
//   - Moved: one path ends here; the chain may continue only when the move
//     captured (a first move without capture ends the turn);
//   - Choice: the move captured both ways; both choices are followed,
//     approach first, each from the position in which its whole line is gone.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/IABoard.h"
#include "ai/PathStep.h"

struct ExplorationBranch {
    Path path;
    // Position after the path; the next step works on a fresh copy of its cells.
    std::unique_ptr<IABoard> board;
    // The pawn may go on capturing from the path's last point.
    bool extend = false;
};

struct ExplorationStep {
    enum class Kind { Skipped, Moved, Choice };
    Kind kind = Kind::Skipped;
    int toCol = -1, toRow = -1;
    // Moved: one branch; Choice: approach, then withdrawal.
    std::array<ExplorationBranch, 2> branches;
};

namespace IASearch {

// Tries direction `d` for the pawn on (fromCol, fromRow) of `original` after
// `path`, `lastDir` being the direction of the path's last move (0 for none).
ExplorationStep tryDirection(const IABoard& original, int fromCol, int fromRow, const Path& path,
                             int lastDir, uint8_t color, uint8_t d);

// Every candidate path of `color` from the given cells, depth first and without
// pauses. The set is what IAPlayer finds; the order differs, since its tasks
// interleave at their pauses.
std::vector<Path> enumeratePaths(const CellGrid& cells, uint8_t color);

// True when the player to move on `cells` has at least one legal first move.
bool hasAnyMove(const CellGrid& cells, uint8_t color);

}  // namespace IASearch
