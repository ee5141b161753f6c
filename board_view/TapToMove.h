#pragma once
// The board's touch area between and under its pawns: a tap on an empty
// point sends the pawn waiting for its destination (a pawn a Spot selected
// on a tap) there, as a drag to that point would; whatever the board answers,
// the selection then goes. A tap anywhere else on the board takes it back.
//
// Put it on a child of the board rectangle stretched over it, before the
// points (so every pawn is over it and keeps its own touches); it adds an
// invisible image that takes the pointer when the component starts. Only a
// click counts: a press that becomes a drag moves nothing.
#include "engine/core/Component.h"
#include "engine/render/Geometry.h"
#include "engine/ui/PointerEvents.h"

class TapToMove : public engine::CloneableComponent<TapToMove>, public engine::PointerClickHandler {
public:
    // The point whose cell holds `world` (screen pixels), as (col, row);
    // false off the points' cells.
    bool pointAt(engine::Vec2 world, int& col, int& row) const;

    void onPointerClick(engine::PointerEvent& e) override;

protected:
    void start() override;
};

// A tap off the board (the strips beside it, the background, a label that
// takes no touches) takes the waiting pawn back. Put it on the object under
// everything else, with an image that takes the pointer.
class DropSelectionOnTap : public engine::CloneableComponent<DropSelectionOnTap>,
                           public engine::PointerClickHandler {
public:
    void onPointerClick(engine::PointerEvent& e) override;
};
