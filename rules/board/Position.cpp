/*
 * Walks straight lines of pawns on a board and removes or marks them. Each walk steps with
 * neighbour, which gives (-1, -1) past the edge, and asks lineContinues whether the next pawn
 * belongs to the line. A point without a cell reads as POSITION_HAS_ERROR, and the line methods
 * return on that value before they write.
 */
#include "rules/board/Position.h"

#include <bit>

#include "engine/core/Log.h"
#include "rules/board/Board.h"

Position Position::position(int col, int row, Board* myBoard4) {
    if (!myBoard4) engine::Log::warning("mBoard4 is null");
    return Position(col, row, myBoard4);
}

bool Position::onBoard() const {
    return Board::onBoard(col, row);
}

Position Position::neighbour(int direction) const {
    const unsigned d = static_cast<unsigned>(direction) & 255;
    // computeInverseDirection answers (0, 0) for a value that is not one
    // direction, and (0, 0) is a true neighbour of (1, 0), (0, 1) and (1, 1):
    // only a single direction bit makes a step.
    if (!onBoard() || !std::has_single_bit(d)) return Position(-1, -1, mBoard4);
    const Vector2 to = Board::computeInverseDirection(col, row, static_cast<int>(d));
    const int nc = static_cast<int>(to.x), nr = static_cast<int>(to.y);
    if (!Board::onBoard(nc, nr)) return Position(-1, -1, mBoard4);
    return Position(nc, nr, mBoard4);
}

uint32_t Position::value(uint32_t mask) const {
    if (!mBoard4) {
        engine::Log::error("mBoard4 is NULL");
        return Board::POSITION_HAS_ERROR;
    }
    // The error value ignores the mask: value(MASK_PAWN) is 64 here, which equals neither an empty
    // point (0) nor a pawn (1 or 2).
    if (!onBoard()) return Board::POSITION_HAS_ERROR;
    return mask & mBoard4->getBoard()[row][col];
}

bool Position::lineContinues(const Position& next) const {
    const uint32_t pawn = value(Board::MASK_PAWN);
    if (pawn != next.value(Board::MASK_PAWN)) return false;
    // With velaMasterPlayer 1, a line of white pawns runs on, but a line of black pawns ends after
    // its first one. The callers have already read a pawn here, so mBoard4 is set.
    const uint32_t vela = mBoard4->velaMasterPlayer;
    return vela == 0 || vela == pawn;
}

void Position::capture(uint8_t direction) {
    // A line starts and goes on only on pawns; an empty point ends it.
    const uint32_t pawn = value(Board::MASK_PAWN);
    if (pawn == Board::PAWN_IS_NONE || pawn == Board::POSITION_HAS_ERROR) return;
    Position next = neighbour(direction);
    if (lineContinues(next)) next.capture(direction);
    // Cleared before the event, so a handler already reads this point as empty.
    mBoard4->getBoard()[row][col] = 0;
    mBoard4->firePawnTaken(col, row);
}

void Position::markForDeath(uint8_t direction) {
    const uint32_t pawn = value(Board::MASK_PAWN);
    if (pawn == Board::PAWN_IS_NONE || pawn == Board::POSITION_HAS_ERROR) return;
    Position next = neighbour(direction);
    if (lineContinues(next)) next.markForDeath(direction);
    mBoard4->getBoard()[row][col] |= Board::POSITION_IS_WAITING_CAPTURE;
}

void Position::captureDouble(uint8_t direction) {
    const uint32_t pawn = value(Board::MASK_PAWN);
    if (pawn == Board::PAWN_IS_NONE || pawn == Board::POSITION_HAS_ERROR) return;
    Position next = neighbour(direction);
    // The pawn test must come first: off the board the second value is 64, which would also count
    // as marked.
    if (next.value(Board::MASK_PAWN) == pawn && next.value(Board::POSITION_IS_WAITING_CAPTURE))
        next.capture(direction);
    capture(Board::opposite(direction));
}
