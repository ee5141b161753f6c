#pragma once
// Where the points of the board picture are. Every theme draws its board in
// a 1000 x 600 view box with point (col, row) at (100 + 100 col, 100 + 100 row),
// y down, so one layout serves them all.
//
// Interface rectangles are y up with anchors from the bottom-left corner, so
// row 0 (north, black's side) is at the top of the board rectangle. Each
// point owns the square cell around it, one spacing across; the point objects
// (pawns, marks, trails) anchor to that cell so they follow the board when it
// is moved or resized, and stay exactly on the picture's points.
//
// A board assembled from these parts, children of the board rectangle in
// drawing order: the touch area for taps on empty points (TapToMove), the
// last turn's trail container (ComboFX's lastTurn, drawn faintly), a trail
// container stretched over the board (the FxContainer and container of every
// point), the 45 Status marks, the 45 points (Spot, Elastic, ComboFX,
// FxGlobalManager on one object each), then the beads. The line template
// lives outside the containers, hidden. Lifted pawns are made last under the
// board, so they draw over everything on it.
#include "engine/render/Geometry.h"

namespace engine {
class RectTransform;
}

struct BoardLayout {
    static constexpr float kViewWidth = 1000.0f;
    static constexpr float kViewHeight = 600.0f;
    static constexpr float kFirstPoint = 100.0f;  // view units from the left and top edges
    static constexpr float kSpacing = 100.0f;     // view units between neighbouring points

    // The point's centre as a fraction of the board rectangle (y up).
    static engine::Vec2 pointAnchor(int col, int row);
    // The point's centre for a board rectangle with that bottom-left corner and
    // size, in the same units (y up).
    static engine::Vec2 pointCentre(engine::Vec2 boardMin, engine::Vec2 boardSize, int col,
                                    int row);
    // The point's centre in world coordinates (screen pixels, y up) for a board
    // rectangle, whatever its pivot, rotation and scale.
    static engine::Vec2 pointCentre(const engine::RectTransform& board, int col, int row);
    // The cell of one point: one spacing of the board each way.
    static engine::Vec2 pointSize(engine::Vec2 boardSize);
    // Anchors rt (a child of the board rectangle) to the cell of its point:
    // centred on the point, the cell's size, no offset.
    static void placePoint(engine::RectTransform& rt, int col, int row);
    // The anchor box of that cell, as fractions of the board rectangle.
    static void cellAnchors(int col, int row, engine::Vec2& anchorMin, engine::Vec2& anchorMax);
};
