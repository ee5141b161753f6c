#pragma once
// Enumerates complete turns from a board at the start of a turn.
//
// A turn is the sequence of steps of one player: a move, capture choices and
// further moves of the chain. A chain may stop after any capture, so every
// stopping point is a turn of its own; a move without capture ends the turn.
// A pending choice counts as two ways: naming the first pawn of the approach
// line or the first pawn of the withdrawal line. Every step is carried out by
// the board itself, so the enumeration counts exactly what the rules accept.
#include <cstdint>
#include <functional>

#include "rules/board/Board.h"

// The pawns of all 45 points, two bits each.
struct PawnLayout {
    uint64_t low = 0;   // points 0-31
    uint64_t high = 0;  // points 32-44
    friend bool operator==(const PawnLayout&, const PawnLayout&) = default;
};

struct PawnLayoutHash {
    size_t operator()(const PawnLayout& p) const {
        return static_cast<size_t>(p.low * 0x9E3779B97F4A7C15ull ^ (p.high + (p.low >> 29)));
    }
};

PawnLayout pawnLayout(const Board& b);

// Calls `visit` with the board after every complete turn of the player to move
// on `start` (the turn already passed to the other player). Returns the number of turns.
long forEachTurn(const Board& start, const std::function<void(const Board&)>& visit);

// The same without a callback: counts turns only.
long countTurns(const Board& start);
