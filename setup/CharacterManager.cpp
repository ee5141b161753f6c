/*
 * Draws one index per side and activates only the figure there; an empty side is skipped before
 * drawing, and empty references are passed over.
 */
#include "setup/CharacterManager.h"

#include "engine/core/Random.h"

namespace {

void showOne(const std::vector<engine::Ref<engine::GameObject>>& side) {
    if (side.empty()) return;
    const int shown = engine::Random::global().range(0, static_cast<int>(side.size()));
    for (std::size_t i = 0; i < side.size(); ++i)
        if (engine::GameObject* figure = side[i].get())
            figure->setActive(static_cast<int>(i) == shown);
}

}  // namespace

void CharacterManager::onEnable() {
    showOne(leftSide);
    showOne(rightSide);
}
