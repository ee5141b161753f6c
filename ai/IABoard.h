#pragma once
// Evaluation board: a short-lived copy of a board that the computer opponent
// plays candidate moves on. It follows the rules exactly like the board it was
// copied from and owns all its grids, so nothing done on it reaches the game in
// progress. It also keeps one territory word per point, computed when the copy
// is made (and again whenever updateBoard() is called on the copy itself):
//   bits 0-7   territory: threat relations the pawn on the point takes part in
//   bits 8-15  how many white threat relations reach the point
//   bits 16-23 how many black threat relations reach the point
// Every count saturates at 255. The copy starts at the beginning of a turn of
// `player` without vela restriction, whatever the copied board had; point marks
// stored in the cell words (dirty points, pawns waiting capture) survive.
#include <cstdint>

#include "rules/board/Board.h"

class IABoard : public Board {
public:
    static constexpr uint32_t MASK_TERRITORY = 0x000000FF;
    static constexpr uint32_t MASK_INFLUENCE_WHITE = 0x0000FF00;
    static constexpr uint32_t MASK_INFLUENCE_BLACK = 0x00FF0000;
    static constexpr int32_t OFFSET_INFLUENCE_WHITE = 8;
    static constexpr int32_t OFFSET_INFLUENCE_BLACK = 16;
    // What the getters answer for a point off the board.
    static constexpr int32_t ERROR = 0x10000000;

    using TerritoryGrid = std::array<std::array<uint32_t, 9>, 5>;

    IABoard(const CellGrid& originalBoard, uint8_t player);

    // The rules' recomputation of capture marks and active pawns, then the
    // territory computation.
    void updateBoard();

    uint32_t getTerritory(int col, int row) const;
    uint32_t getInfluenceWhite(int col, int row) const;
    uint32_t getInfluenceBlack(int col, int row) const;

    // Back to the copied cells and player; no recomputation, turn variables and
    // territory words stay as they are.
    void reset();

    const CellGrid& getSource() const { return source; }
    uint8_t getSourcePlayer() const { return sourcePlayer; }

private:
    void computeTerritory();
    void setTerritory(int col, int row, uint32_t value);
    void setInfluenceWhite(int col, int row, uint32_t value);
    void setInfluenceBlack(int col, int row, uint32_t value);
    // One threat relation of the pawn on `from` (colour v) towards `target`.
    void recordRelation(int fromCol, int fromRow, uint32_t v, int targetCol, int targetRow);

    CellGrid source{};
    uint8_t sourcePlayer = 0;
    TerritoryGrid territiory{};
};
