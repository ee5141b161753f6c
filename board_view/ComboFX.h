#pragma once
// Listens to the main board for one point: a step that leaves this point
// draws its trail (through the FxGlobalManager of the same object), and the
// start of the next turn or the end of the game clears every trail held by
// `container` (keep the line template outside it).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class ComboFX : public engine::CloneableComponent<ComboFX> {
public:
    std::int32_t row = 0;
    std::int32_t col = 0;
    engine::Ref<engine::GameObject> container;  // holds the trail images to clear

    // Board event handlers.
    void onPawnMovedPositionRotation(int fromcol, int fromrow, float angle, int count);
    void clearFX(int unUsed);

    void onCloned(const engine::CloneMap& map) override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::SubscriptionSet subs_;
};
