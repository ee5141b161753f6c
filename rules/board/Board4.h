#pragma once
// The board of the game in progress: one object for the whole run, created on
// first use. Every part of the game reaches it through getInstance().
#include <memory>

#include "rules/board/Board.h"

class Board4 final : public Board {
public:
    // The first call creates the board and resets it (no subscribers exist yet).
    static Board4& getInstance();

    // Back to the initial position with no turn started: recomputation
    // (onBoardUpdated), then onBoardReset. velaMasterPlayer and nonHumanPlayer
    // are left alone; their owners set them.
    void reset() override;

    Board4(const Board4&) = delete;
    Board4& operator=(const Board4&) = delete;

private:
    Board4() = default;
    void init();

    static std::unique_ptr<Board4> instance;
};
