/*
 * Turns a point's column and row into a fraction of the board rectangle, from which its centre and
 * its cell are both worked out. Nothing is stored, and col and row are not range-checked.
 */
#include "board_view/BoardLayout.h"

#include "engine/ui/RectTransform.h"

using engine::Vec2;

Vec2 BoardLayout::pointAnchor(int col, int row) {
    // Subtracting from 1 turns the picture's y-down rows into y-up: col 4, row 2 gives x =
    // 500/1000 = 0.5 and y = 1 - 300/600 = 0.5.
    return {(kFirstPoint + kSpacing * static_cast<float>(col)) / kViewWidth,
            1.0f - (kFirstPoint + kSpacing * static_cast<float>(row)) / kViewHeight};
}

Vec2 BoardLayout::pointCentre(Vec2 boardMin, Vec2 boardSize, int col, int row) {
    return boardMin + pointAnchor(col, row) * boardSize;
}

Vec2 BoardLayout::pointCentre(const engine::RectTransform& board, int col, int row) {
    const engine::Rect r = board.localRect();  // origin at the pivot, y up
    return board.localToWorld().apply(pointCentre({r.x, r.y}, {r.w, r.h}, col, row));
}

Vec2 BoardLayout::pointSize(Vec2 boardSize) {
    return {boardSize.x * kSpacing / kViewWidth, boardSize.y * kSpacing / kViewHeight};
}

void BoardLayout::cellAnchors(int col, int row, Vec2& anchorMin, Vec2& anchorMax) {
    const Vec2 centre = pointAnchor(col, row);
    const Vec2 half{0.5f * kSpacing / kViewWidth, 0.5f * kSpacing / kViewHeight};
    anchorMin = centre - half;
    anchorMax = centre + half;
}

void BoardLayout::placePoint(engine::RectTransform& rt, int col, int row) {
    cellAnchors(col, row, rt.anchorMin, rt.anchorMax);
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {};
    rt.sizeDelta = {};
}
