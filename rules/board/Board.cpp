#include "rules/board/Board.h"

#include <bit>

#include "rules/board/Position.h"

namespace {

// Per direction bit k (value 1 << k): column step, row step, angle.
constexpr int kColStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr float kAngle[8] = {90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f, 0.0f, 45.0f};

// Direction of the step (dc, dr), indexed [dr + 1][dc + 1]; 0 for no step.
constexpr uint8_t kStepDirection[3][3] = {
    {Board::DIRECTION_NW, Board::DIRECTION_N, Board::DIRECTION_NE},
    {Board::DIRECTION_W, 0, Board::DIRECTION_E},
    {Board::DIRECTION_SW, Board::DIRECTION_S, Board::DIRECTION_SE},
};

// Bit index of a single direction, or -1.
constexpr int directionIndex(int direction) {
    const auto d = static_cast<unsigned>(direction);
    return d <= 255 && std::has_single_bit(d) ? std::countr_zero(d) : -1;
}

constexpr uint32_t kFirstCaptureBit = 65536;

}  // namespace

// --- Static helpers -------------------------------------------------------------

uint8_t Board::computeDirection(int fromCol, int fromRow, int toCol, int toRow) {
    const int dc = toCol - fromCol;
    const int dr = toRow - fromRow;
    if (dc < -1 || dc > 1 || dr < -1 || dr > 1) return 0;
    return kStepDirection[dr + 1][dc + 1];
}

uint8_t Board::opposite(uint8_t direction) {
    return static_cast<uint8_t>((direction << 4) | (direction >> 4));
}

float Board::computeAngle(int direction) {
    const int k = directionIndex(direction & 255);
    return k < 0 ? -1.0f : kAngle[k];
}

int Board::inverseComputeAngle(float angle) {
    for (int k = 0; k < 8; ++k)
        if (kAngle[k] == angle) return 1 << k;
    return -1;
}

Vector2 Board::computeInverseDirection(int fromCol, int fromRow, int direction) {
    const int k = directionIndex(direction);
    if (k < 0) return {0.0f, 0.0f};
    return {static_cast<float>(fromCol + kColStep[k]), static_cast<float>(fromRow + kRowStep[k])};
}

// --- Queries --------------------------------------------------------------------

uint32_t Board::getPawnAt(int col, int row) const {
    if (!onBoard(col, row)) return POSITION_HAS_ERROR;
    return board[row][col];
}

int Board::countPawn(int color) const {
    const auto bits = static_cast<uint32_t>(color);
    int n = 0;
    for (const auto& line : board)
        for (uint32_t w : line)
            if (w & bits) ++n;
    return n;
}

bool Board::canStepFrom(int col, int row) const {
    if (!onBoard(col, row) || !(board[row][col] & PAWN_IS_ACTIVE) || isWaitingCapture) return false;
    const uint8_t directions = finalPath(col, row);
    for (int k = 0; k < 8; ++k) {
        const auto d = static_cast<uint8_t>(1u << k);
        if (!(directions & d)) continue;
        Board trial = *this;
        if (trial.move(col, row, d) == 0) return true;
    }
    return false;
}

uint8_t Board::finalPath(int fromCol, int fromRow) const {
    if (!onBoard(fromCol, fromRow)) return 0;
    const uint32_t w = board[fromRow][fromCol];
    const uint8_t links = map[fromRow][fromCol];
    if (w >= kFirstCaptureBit) return static_cast<uint8_t>(((w >> 16) | (w >> 24)) & links);
    if (moveCount != 0) return 0;
    return links;
}

// --- Recomputation --------------------------------------------------------------

// The recomputation works on point sets: bit r * 10 + c stands for (c, r); the
// tenth column is a guard that is always clear, so a one-point step in any
// direction is a shift followed by a mask, and never wraps into another row.
namespace {

constexpr int kStride = 10;
constexpr uint64_t kValidPoints = [] {
    uint64_t v = 0;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) v |= uint64_t{1} << (r * kStride + c);
    return v;
}();

// The set of points one step in direction k from the points of `set`.
constexpr uint64_t stepSet(uint64_t set, int k) {
    const int offset = kColStep[k] + kStride * kRowStep[k];
    return (offset > 0 ? set << offset : set >> -offset) & kValidPoints;
}

constexpr int oppositeIndex(int k) {
    return (k + 4) & 7;
}

}  // namespace

void Board::refreshLinkSets() {
    linkSets_.fill(0);
    for (int r = 0; r < rowsCount; ++r)
        for (int c = 0; c < colsCount; ++c)
            for (int k = 0; k < 8; ++k)
                if (map[r][c] & (1 << k)) linkSets_[k] |= uint64_t{1} << (r * kStride + c);
    linkSetsOf_ = map;
}

void Board::recompute() {
    if (map != linkSetsOf_) refreshLinkSets();

    constexpr uint32_t kKept =
        MASK_PAWN | POSITION_IS_DIRTY | POSITION_IS_WAITING_CAPTURE | POSITION_ACTIVATION_DIRTY;
    uint64_t white = 0, black = 0, empty = 0, activationDirty = 0;
    for (int r = 0; r < rowsCount; ++r) {
        for (int c = 0; c < colsCount; ++c) {
            uint32_t& w = board[r][c];
            w &= kKept;
            const int i = r * kStride + c;
            const uint32_t pawn = w & MASK_PAWN;  // 3 is never stored; it counts as neither
            white |= uint64_t{pawn == PAWN_IS_WHITE} << i;
            black |= uint64_t{pawn == PAWN_IS_BLACK} << i;
            empty |= uint64_t{pawn == PAWN_IS_NONE} << i;
            activationDirty |= uint64_t{(w & POSITION_ACTIVATION_DIRTY) != 0} << i;
        }
    }
    const uint64_t pawns[4] = {empty, white, black, 0};

    // Capture detection, direction by direction. For a pawn p and direction d:
    // p + d empty, and the enemy either at p - d (withdrawal) or at p + 2d (approach).
    int taking[4] = {0, 0, 0, 0};
    uint64_t capturing = 0;
    std::array<uint64_t, 8> withdrawal{}, approach{};
    for (int k = 0; k < 8; ++k) {
        const int back = oppositeIndex(k);
        const uint64_t canStep = linkSets_[k] & stepSet(empty, back);
        const uint64_t wW = white & canStep & stepSet(black, k);
        const uint64_t wB = black & canStep & stepSet(white, k);
        const uint64_t aW = white & canStep & stepSet(stepSet(black, back), back);
        const uint64_t aB = black & canStep & stepSet(stepSet(white, back), back);
        withdrawal[k] = wW | wB;
        approach[k] = aW | aB;
        capturing |= withdrawal[k] | approach[k];
    }
    for (uint64_t rest = capturing; rest; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        const uint64_t bit = uint64_t{1} << i;
        uint32_t bits = 0;
        int options = 0;
        for (int k = 0; k < 8; ++k) {
            const bool w = (withdrawal[k] & bit) != 0, a = (approach[k] & bit) != 0;
            bits |= (uint32_t{w} << (24 + k)) | (uint32_t{a} << (16 + k));
            options += int{w} + int{a};
        }
        uint32_t& word = board[i / kStride][i % kStride];
        word |= bits;
        taking[word & MASK_PAWN] += options;
    }
    takingWhite = taking[PAWN_IS_WHITE];
    takingBlack = taking[PAWN_IS_BLACK];

    // Activation: every capturing pawn of the player to move, or all of its
    // pawns when none captures; after a move only the pawn that moved.
    if (currentPlayer == PAWN_IS_WHITE || currentPlayer == PAWN_IS_BLACK) {
        uint64_t active = pawns[currentPlayer];
        if (moveCount > 0) active &= ~activationDirty;
        if (taking[currentPlayer] > 0) active &= capturing;
        for (; active; active &= active - 1) {
            const int i = std::countr_zero(active);
            board[i / kStride][i % kStride] |= PAWN_IS_ACTIVE;
        }
    }
    onBoardUpdated();
}

// --- Moves ----------------------------------------------------------------------

int Board::move(int fromCol, int fromRow, int toCol, int toRow) {
    if (!onBoard(fromCol, fromRow)) return MOVE_OUT_BOARD;
    if (isWaitingCapture) return MOVE_ON_WAITING_CAPTURE;
    const uint32_t from = board[fromRow][fromCol];
    // The vela master's one move per turn (and, with no vela master, a second
    // move from an empty point).
    if ((from & MASK_PAWN) == velaMasterPlayer && moveCount != 0) return MOVE_ON_DIRTY_POSITION;
    if (!onBoard(toCol, toRow)) return MOVE_OUT_BOARD;
    const uint32_t to = board[toRow][toCol];
    if (to & POSITION_IS_DIRTY) return MOVE_ON_DIRTY_POSITION;
    const uint8_t d = computeDirection(fromCol, fromRow, toCol, toRow);
    if (d == lastDirection) return MOVE_ON_DIRTY_DIRECTION;
    if (!(d & finalPath(fromCol, fromRow))) return MOVE_ON_ILLEGAL_PATH;
    if (to & MASK_PAWN) return MOVE_ON_OCCUPIED_POSITION;
    if (!(from & PAWN_IS_ACTIVE)) return MOVE_INACTIVE_PAWN;
    if (movedWithoutCapture) return MOVE_TWICE_WITH_NO_CAPTURE;

    if (from < kFirstCaptureBit && moveCount == 0) movedWithoutCapture = true;
    capture(fromCol, fromRow, toCol, toRow);
    board[toRow][toCol] = board[fromRow][fromCol] & MASK_PAWN;
    board[fromRow][fromCol] = POSITION_IS_DIRTY;
    recompute();
    lastDirection = d;
    // Only the pawn that moved may be activated again in this turn.
    const uint32_t leftWord = board[fromRow][fromCol], movedWord = board[toRow][toCol];
    for (auto& line : board)
        for (uint32_t& w : line) w = (w | POSITION_ACTIVATION_DIRTY) & ~PAWN_IS_ACTIVE;
    board[fromRow][fromCol] = leftWord;
    board[toRow][toCol] = movedWord;
    ++moveCount;
    onPawnMoved(fromCol, fromRow, toCol, toRow);
    onPawnMovedPositionRotation(fromCol, fromRow, computeAngle(d), moveCount);
    return 0;
}

int Board::move(int fromCol, int fromRow, uint8_t direction) {
    if (direction == 0) return chooseCapture(fromCol, fromRow);
    // A value that is not one direction names no neighbour: the request goes to
    // the starting point itself, which the direction tests always refuse.
    if (directionIndex(direction) < 0) return move(fromCol, fromRow, fromCol, fromRow);
    const Vector2 to = computeInverseDirection(fromCol, fromRow, direction);
    return move(fromCol, fromRow, static_cast<int>(to.x), static_cast<int>(to.y));
}

void Board::capture(int fromCol, int fromRow, int toCol, int toRow) {
    const uint32_t w = board[fromRow][fromCol];
    if (w < kFirstCaptureBit) return;
    const uint8_t d = computeDirection(fromCol, fromRow, toCol, toRow);
    const bool approach = w & (static_cast<uint32_t>(d) << 16);
    const bool withdrawal = w & (static_cast<uint32_t>(d) << 24);
    const Position target(toCol, toRow, this);
    const Position start(fromCol, fromRow, this);
    const uint8_t back = opposite(d);
    if (approach && withdrawal) {
        target.neighbour(d).markForDeath(d);
        start.neighbour(back).markForDeath(back);
        isWaitingCapture = true;
    } else if (approach) {
        target.neighbour(d).capture(d);
    } else if (withdrawal) {
        start.neighbour(back).capture(back);
    }
}

int Board::chooseCapture(int col, int row) {
    if (!onBoard(col, row)) return CAPTURE_NON_MARKED_PAWN;
    if (!(board[row][col] & POSITION_IS_WAITING_CAPTURE)) return CAPTURE_NON_MARKED_PAWN;
    Position(col, row, this).captureDouble(lastDirection);
    for (auto& line : board)
        for (uint32_t& w : line) w &= ~POSITION_IS_WAITING_CAPTURE;
    isWaitingCapture = false;
    onCaptureChosen(col, row);
    recompute();
    return 0;
}

// --- Selection ------------------------------------------------------------------

void Board::selectPawnAt(int col, int row) {
    if (!onBoard(col, row)) return;
    deselectPawn();
    board[row][col] |= PAWN_IS_SELECTED;
    lastRow = row;
    lastCol = col;
}

void Board::deselectPawn() {
    if (lastCol == -1 || lastRow == -1 || !onBoard(lastCol, lastRow)) return;
    board[lastRow][lastCol] &= ~PAWN_IS_SELECTED;
}

// --- Turns ----------------------------------------------------------------------

void Board::switchPlayer(int newPlayer) {
    const int player = newPlayer & 3;
    if (moveCount == 0 && currentPlayer != 0) return;  // the player to move has not moved
    if (player == currentPlayer) return;
    if (player == 0 || player == 3) return;
    if (isWaitingCapture) return;

    currentPlayer = static_cast<uint8_t>(player);
    moveCount = 0;
    lastDirection = 0;
    lastRow = lastCol = -1;
    movedWithoutCapture = false;
    for (auto& line : board)
        for (uint32_t& w : line) w &= MASK_PAWN;
    recompute();
    onPlayerSwitched(player);
}

void Board::switchPlayer() {
    switchPlayer(~currentPlayer & 3);
}
