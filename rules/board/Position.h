#pragma once
// A short-lived name for one point of one board, used to walk capture lines.
// A step off the board gives col = row = -1; such a position reads as
// POSITION_HAS_ERROR and is never written.
#include <cstdint>

class Board;

class Position {
public:
    int col = -1;
    int row = -1;
    Board* mBoard4 = nullptr;  // not owned

    Position() = default;
    Position(int col, int row, Board* board) : col(col), row(row), mBoard4(board) {}

    // Logs the warning "mBoard4 is null" when myBoard4 is missing.
    static Position position(int col, int row, Board* myBoard4);

    bool onBoard() const;
    // One step away on the same board; off the board (-1, -1) when the step leaves
    // it, when this position is off the board, or when the low 8 bits of
    // `direction` are not one direction.
    Position neighbour(int direction) const;
    // mask & cell word; POSITION_HAS_ERROR off the board or without a board.
    uint32_t value(uint32_t mask) const;

    // Removes the capture line starting here and running in `direction`, far end
    // first, firing onPawnTaken for each pawn.
    void capture(uint8_t direction);
    // Marks that line with POSITION_IS_WAITING_CAPTURE instead; no event.
    void markForDeath(uint8_t direction);
    // Removes the marked line that contains this point; `direction` is the move
    // that created the choice (0 removes this point only).
    void captureDouble(uint8_t direction);

private:
    // The line goes on from here to `next` (same pawn, vela limit respected).
    bool lineContinues(const Position& next) const;
};
