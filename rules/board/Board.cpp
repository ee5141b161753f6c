#include "rules/board/Board.h"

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
    switch (direction) {
        case Board::DIRECTION_N:
            return 0;
        case Board::DIRECTION_NW:
            return 1;
        case Board::DIRECTION_W:
            return 2;
        case Board::DIRECTION_SW:
            return 3;
        case Board::DIRECTION_S:
            return 4;
        case Board::DIRECTION_SE:
            return 5;
        case Board::DIRECTION_E:
            return 6;
        case Board::DIRECTION_NE:
            return 7;
        default:
            return -1;
    }
}

constexpr uint32_t kCaptureBits = Board::MASK_FWD_CAPTURE | Board::MASK_BWD_CAPTURE;
constexpr uint32_t kFirstCaptureBit = 65536;

}  // namespace

Board::Board(const Board& other)
    : board(other.board),
      map(other.map),
      velaMasterPlayer(other.velaMasterPlayer),
      currentPlayer(other.currentPlayer),
      isWaitingCapture(other.isWaitingCapture),
      nonHumanPlayer(other.nonHumanPlayer),
      lastRow(other.lastRow),
      lastCol(other.lastCol),
      lastDirection(other.lastDirection),
      moveCount(other.moveCount),
      takingWhite(other.takingWhite),
      takingBlack(other.takingBlack),
      movedWithoutCapture(other.movedWithoutCapture) {}

Board& Board::operator=(const Board& other) {
    board = other.board;
    map = other.map;
    velaMasterPlayer = other.velaMasterPlayer;
    currentPlayer = other.currentPlayer;
    isWaitingCapture = other.isWaitingCapture;
    nonHumanPlayer = other.nonHumanPlayer;
    lastRow = other.lastRow;
    lastCol = other.lastCol;
    lastDirection = other.lastDirection;
    moveCount = other.moveCount;
    takingWhite = other.takingWhite;
    takingBlack = other.takingBlack;
    movedWithoutCapture = other.movedWithoutCapture;
    return *this;
}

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

uint8_t Board::finalPath(int fromCol, int fromRow) const {
    if (!onBoard(fromCol, fromRow)) return 0;
    const uint32_t w = board[fromRow][fromCol];
    const uint8_t links = map[fromRow][fromCol];
    if (w >= kFirstCaptureBit) return static_cast<uint8_t>(((w >> 16) | (w >> 24)) & links);
    if (moveCount != 0) return 0;
    return links;
}

// --- Recomputation --------------------------------------------------------------

void Board::recompute() {
    constexpr uint32_t kKept =
        MASK_PAWN | POSITION_IS_DIRTY | POSITION_IS_WAITING_CAPTURE | POSITION_ACTIVATION_DIRTY;
    for (auto& line : board)
        for (uint32_t& w : line) w &= kKept;

    int taking[4] = {0, 0, 0, 0};
    for (int r = 0; r < rowsCount; ++r) {
        for (int c = 0; c < colsCount; ++c) {
            const uint32_t a = board[r][c] & MASK_PAWN;
            if (a != PAWN_IS_WHITE && a != PAWN_IS_BLACK) continue;
            const uint32_t enemy = ~a & 3;
            const uint8_t links = map[r][c];
            uint32_t bits = 0;
            int options = 0;
            for (int k = 0; k < 8; ++k) {
                const uint32_t d = 1u << k;
                if (!(links & d)) continue;
                const int nc = c + kColStep[k], nr = r + kRowStep[k];
                if (!onBoard(nc, nr) || (board[nr][nc] & MASK_PAWN)) continue;
                const int bc = c - kColStep[k], br = r - kRowStep[k];
                if (onBoard(bc, br) && (board[br][bc] & MASK_PAWN) == enemy) {
                    bits |= d << 24;
                    ++options;
                }
                const int fc = nc + kColStep[k], fr = nr + kRowStep[k];
                if (onBoard(fc, fr) && (board[fr][fc] & MASK_PAWN) == enemy) {
                    bits |= d << 16;
                    ++options;
                }
            }
            board[r][c] |= bits;
            taking[a] += options;
        }
    }
    takingWhite = taking[PAWN_IS_WHITE];
    takingBlack = taking[PAWN_IS_BLACK];

    if (currentPlayer == PAWN_IS_WHITE || currentPlayer == PAWN_IS_BLACK) {
        const int t = taking[currentPlayer];
        for (auto& line : board) {
            for (uint32_t& w : line) {
                if ((w & MASK_PAWN) != currentPlayer) continue;
                if ((w & POSITION_ACTIVATION_DIRTY) && moveCount > 0) continue;
                if (t == 0 || w >= kFirstCaptureBit) w |= PAWN_IS_ACTIVE;
            }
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
    for (int r = 0; r < rowsCount; ++r) {
        for (int c = 0; c < colsCount; ++c) {
            if ((r == fromRow && c == fromCol) || (r == toRow && c == toCol)) continue;
            board[r][c] = (board[r][c] | POSITION_ACTIVATION_DIRTY) & ~PAWN_IS_ACTIVE;
        }
    }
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
