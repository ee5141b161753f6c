/*
 * Stretches a row of beads along a drag and puts them away when it ends. The point on the same
 * object reports both through its two events, which are subscribed to once at start. Nothing is
 * created or hidden: the same beads are only repositioned, and unset ones are skipped.
 */
#include "board_view/Elastic.h"

#include "board_view/Spot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

using engine::Vec2;

std::array<engine::GameObject*, Elastic::kBeads> Elastic::beads() const {
    return {go0.get(), go1.get(), go2.get(), go3.get(), go4.get(), go5.get(), go6.get(), go7.get()};
}

void Elastic::start() {
    if (!mySpot) mySpot = gameObject().getComponent<Spot>();
    if (!mySpot) {
        engine::Log::warning("Elastic on " + gameObject().name() + " has no Spot");
        return;
    }
    subs_.add(mySpot->eventElastique.subscribe(
        [this](Vec2 origin, Vec2 moved) { TotalControl(origin, moved); }));
    subs_.add(mySpot->eventStopElastique.subscribe([this] { StopControl(); }));
}

void Elastic::TotalControl(Vec2 vectOr, Vec2 vectMoov) {
    // The release reports the final positions too; by then the finger is up
    // and the band is about to be parked.
    if (!engine::Input::pointerHeld()) return;
    const auto all = beads();
    // Dividing by kBeads keeps the last bead short of the pawn: for an 80 pixel drag the beads
    // stand at 0, 10, up to 70.
    for (int k = 0; k < kBeads; ++k)
        if (all[k])
            if (auto* rt = all[k]->getComponent<engine::RectTransform>())
                rt->setPosition(vectOr + (vectMoov - vectOr) * (static_cast<float>(k) / kBeads));
}

void Elastic::StopControl() {
    for (engine::GameObject* bead : beads())
        if (bead)
            if (auto* rt = bead->getComponent<engine::RectTransform>()) rt->setPosition(kParked);
}
