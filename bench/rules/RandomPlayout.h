#pragma once
// Random playouts on a Board for the benchmarks: at each step one of the steps
// the rules offer is picked at random (a capture chain is stopped early now and
// then), and a finished game starts again from the opening position.
#include <cstdint>

#include "rules/board/Board.h"

class RandomPlayout {
public:
    explicit RandomPlayout(uint64_t seed);

    // One accepted board operation (move, capture choice or turn switch).
    // Returns the result code of the operation carried out (0 unless the
    // step generator disagrees with the board).
    int step();

    const Board& board() const { return board_; }
    long moves = 0;     // accepted moves
    long choices = 0;   // accepted capture choices
    long switches = 0;  // accepted turn switches
    long games = 0;     // games finished

private:
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<uint32_t>(state_ >> 32);
    }
    void newGame();

    Board board_;
    uint64_t state_;
};
