#include "ai/IABoard.h"

#include <algorithm>

namespace {

constexpr int kColStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Pawn value of a point, POSITION_HAS_ERROR off the board (as Position.value).
uint32_t pawnOf(const CellGrid& cells, int col, int row) {
    if (!Board::onBoard(col, row)) return Board::POSITION_HAS_ERROR;
    return cells[row][col] & Board::MASK_PAWN;
}

uint32_t saturatedIncrement(uint32_t byteValue) {
    return std::min<uint32_t>(byteValue + 1, 255);
}

}  // namespace

IABoard::IABoard(const CellGrid& originalBoard, uint8_t player) {
    map = LINK_MAP;
    board = originalBoard;
    source = originalBoard;
    currentPlayer = player;
    sourcePlayer = player;
    updateBoard();
}

void IABoard::updateBoard() {
    recompute();
    computeTerritory();
}

void IABoard::reset() {
    board = source;
    currentPlayer = sourcePlayer;
    raiseBoardReset();
}

uint32_t IABoard::getTerritory(int col, int row) const {
    if (!onBoard(col, row)) return ERROR;
    return territiory[row][col] & MASK_TERRITORY;
}

uint32_t IABoard::getInfluenceWhite(int col, int row) const {
    if (!onBoard(col, row)) return ERROR;
    return (territiory[row][col] & MASK_INFLUENCE_WHITE) >> OFFSET_INFLUENCE_WHITE;
}

uint32_t IABoard::getInfluenceBlack(int col, int row) const {
    if (!onBoard(col, row)) return ERROR;
    return (territiory[row][col] & MASK_INFLUENCE_BLACK) >> OFFSET_INFLUENCE_BLACK;
}

// The setters replace one byte and keep the two others; the top byte stays 0.
void IABoard::setTerritory(int col, int row, uint32_t value) {
    if (!onBoard(col, row)) return;
    uint32_t& w = territiory[row][col];
    w = (w & (MASK_INFLUENCE_WHITE | MASK_INFLUENCE_BLACK)) | (value & 255);
}

void IABoard::setInfluenceWhite(int col, int row, uint32_t value) {
    if (!onBoard(col, row)) return;
    uint32_t& w = territiory[row][col];
    w = (w & (MASK_TERRITORY | MASK_INFLUENCE_BLACK)) | ((value & 255) << OFFSET_INFLUENCE_WHITE);
}

void IABoard::setInfluenceBlack(int col, int row, uint32_t value) {
    if (!onBoard(col, row)) return;
    uint32_t& w = territiory[row][col];
    w = (w & (MASK_TERRITORY | MASK_INFLUENCE_WHITE)) | ((value & 255) << OFFSET_INFLUENCE_BLACK);
}

void IABoard::recordRelation(int fromCol, int fromRow, uint32_t v, int targetCol, int targetRow) {
    setTerritory(fromCol, fromRow, saturatedIncrement(getTerritory(fromCol, fromRow)));
    if (!onBoard(targetCol, targetRow)) return;
    if (v == PAWN_IS_WHITE)
        setInfluenceWhite(targetCol, targetRow,
                          saturatedIncrement(getInfluenceWhite(targetCol, targetRow)));
    else
        setInfluenceBlack(targetCol, targetRow,
                          saturatedIncrement(getInfluenceBlack(targetCol, targetRow)));
}

// For every pawn P (colour v) and every line leaving P towards an opposing
// pawn, P threatens the point beyond that pawn (F) and the point behind itself
// (K), unless v already stands there. Each such relation counts once in P's
// territory byte and once in v's influence byte on the target point.
void IABoard::computeTerritory() {
    for (auto& line : territiory) line.fill(0);
    for (int row = 0; row < rowsCount; ++row) {
        for (int col = 0; col < colsCount; ++col) {
            const uint32_t v = pawnOf(board, col, row);
            if (v == PAWN_IS_NONE) continue;
            const uint8_t links = map[row][col];
            for (int k = 0; k < 8; ++k) {
                if (!(links & (1u << k))) continue;
                const int dc = kColStep[k], dr = kRowStep[k];
                const uint32_t a = pawnOf(board, col + dc, row + dr);
                if (a == PAWN_IS_NONE || a == v) continue;
                const int farCol = col + 2 * dc, farRow = row + 2 * dr;
                const int backCol = col - dc, backRow = row - dr;
                if (pawnOf(board, farCol, farRow) != v) recordRelation(col, row, v, farCol, farRow);
                if (pawnOf(board, backCol, backRow) != v)
                    recordRelation(col, row, v, backCol, backRow);
            }
        }
    }
}
