#pragma once
// The rubber band that follows a drag: eight beads spread evenly from the
// point (bead 0) towards the dragged pawn, parked out of view when the drag
// ends. Bead positions are world positions (screen pixels), the ones the
// point reports.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

class Spot;

class Elastic : public engine::CloneableComponent<Elastic> {
public:
    static constexpr int kBeads = 8;
    // Where the beads wait between drags: left of the screen.
    static constexpr engine::Vec2 kParked{-100.0f, 0.0f};

    engine::Ref<engine::GameObject> go0, go1, go2, go3, go4, go5, go6, go7;
    engine::Ref<Spot> mySpot;  // the point of the same object; looked up when unset

    // Handlers of the point's drag feedback.
    void TotalControl(engine::Vec2 vectOr, engine::Vec2 vectMoov);
    void StopControl();

protected:
    void start() override;

private:
    std::array<engine::GameObject*, kBeads> beads() const;
    engine::SubscriptionSet subs_;
};
