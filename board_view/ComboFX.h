#pragma once
// Listens to the main board for one point: a step that leaves this point
// draws its trail (through the FxGlobalManager of the same object), and the
// start of the next turn or the end of the game clears every trail held by
// `container` (keep the line template outside it).
//
// With a `lastTurn` container, the trail of a turn that ends is not cleared
// but moved there, where the scene draws it faintly, so a player who looked
// away sees what was played; it goes at the next step on the board and at
// the end of the game. Every point of a board does the same with the shared
// containers: the first to hear an event does the work, the others find
// nothing left to do.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class ComboFX : public engine::CloneableComponent<ComboFX> {
public:
    std::int32_t row = 0;
    std::int32_t col = 0;
    engine::Ref<engine::GameObject> container;  // holds the trail images to clear
    engine::Ref<engine::GameObject> lastTurn;   // optional: holds the last turn's trail

    // Board event handlers.
    void onPawnMovedPositionRotation(int fromcol, int fromrow, float angle, int count);
    // Clears both containers.
    void clearFX(int unUsed);
    // At a turn's end: the turn's trail becomes the last turn's (or is
    // cleared, without a lastTurn container).
    void keepAsLastTurn(int unUsed);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::SubscriptionSet subs_;
};
