#pragma once
// Draws the trail of one step of a moving pawn: copies of the line picture
// (go1) under FxContainer, centred on the point the pawn left and turned to
// the step's direction. Later steps of a chain stack more copies, up to
// three, so the path reads darker as the chain goes on.
//
// The line picture points east from its centre (its left half is empty), so
// a copy centred on the point and turned by the step's angle about its centre
// runs from the point towards the next one. Each copy is as tall as the
// point's cell (anchored to the cell's top and bottom, like the point) and
// kTrailAspect times as wide, then scaled down; diagonal steps use a larger,
// uniform scale to cover their longer way. The copies are pinned on the
// point's world position, so they sit on it even when FxContainer does not
// cover exactly the board; they never take touches.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

class FxGlobalManager : public engine::CloneableComponent<FxGlobalManager> {
public:
    static constexpr float kTrailAspect = 3.444508f;  // width over height of the line picture
    static constexpr engine::Vec2 kStraightScale{0.45f, 0.5f};
    static constexpr engine::Vec2 kDiagonalScale{0.65f, 0.65f};
    static constexpr int kMostCopies = 3;

    bool fxOn = true;
    engine::Ref<engine::GameObject> FxContainer;  // parent of the copies
    engine::Ref<engine::GameObject> go1;          // the line picture, a template

    // coordinate: world position of the point left; teta: the step's angle in
    // degrees (0, 45, ... 315); phase: the step's number in the turn.
    void DrawLigne(engine::Vec2 coordinate, int teta, int phase);
};
