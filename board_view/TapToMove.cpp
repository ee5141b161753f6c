/*
 * Turns a click into the second half of a tap move: the clicked position becomes a column and row,
 * and the board is asked to move the selected pawn there from lastCol, lastRow. Both click
 * handlers leave the board alone unless isHuman() holds.
 */
#include "board_view/TapToMove.h"

#include <cmath>

#include "board_view/BoardLayout.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"

void TapToMove::start() {
    auto* img = gameObject().getComponent<engine::Image>();
    if (!img) img = &gameObject().addComponent<engine::Image>();
    img->color = {0, 0, 0, 0};  // never drawn, still hit
    img->raycastTarget = true;
}

bool TapToMove::pointAt(engine::Vec2 world, int& col, int& row) const {
    const auto* own = gameObject().getComponent<engine::RectTransform>();
    const engine::RectTransform* board = own ? own->parentRect() : nullptr;
    if (!board) return false;
    // Cells are one spacing across, centred on their points.
    const engine::Vec2 origin = BoardLayout::pointCentre(*board, 0, 0);
    const engine::Vec2 east = BoardLayout::pointCentre(*board, 1, 0) - origin;
    const engine::Vec2 south = BoardLayout::pointCentre(*board, 0, 1) - origin;
    const engine::Vec2 d = world - origin;
    // With cells 100 apart on an unturned board, east is (100, 0), south is (0, -100) and det is
    // -10000. A tap at d = (130, -80) gives c = 1.3 and r = 0.8, which round to column 1, row 1. A
    // det near zero means the board has no area to divide by.
    const float det = east.x * south.y - east.y * south.x;
    if (std::abs(det) < 1e-6f) return false;
    // d = c * east + r * south, solved for (c, r): the board may be turned.
    const float c = (d.x * south.y - d.y * south.x) / det;
    const float r = (east.x * d.y - east.y * d.x) / det;
    col = static_cast<int>(std::lround(c));
    row = static_cast<int>(std::lround(r));
    return Board::onBoard(col, row);
}

void TapToMove::onPointerClick(engine::PointerEvent& e) {
    Board& board = matchBoard(*this);
    if (!board.isHuman()) return;
    const int fromCol = board.lastCol, fromRow = board.lastRow;
    if (!Board::onBoard(fromCol, fromRow)) return;
    const uint32_t waiting = board.getPawnAt(fromCol, fromRow);
    if (!(waiting & Board::PAWN_IS_SELECTED)) return;
    int col = 0, row = 0;
    // The order of the tests matters: pointAt() fills col and row, and its true result guarantees
    // they are on the board before getPawnAt() reads them.
    if ((waiting & Board::PAWN_IS_ACTIVE) && pointAt(e.position, col, row) &&
        !(board.getPawnAt(col, row) & Board::MASK_PAWN))
        board.move(fromCol, fromRow, col, row);  // refusals are silent, as for a drag
    board.deselectPawn();
}

void DropSelectionOnTap::onPointerClick(engine::PointerEvent&) {
    Board& board = matchBoard(*this);
    if (board.isHuman()) board.deselectPawn();
}
