/*
 * Subscribes to the Button on its own object while enabled and forwards each click to the stored
 * action.
 */
#include "screens/ClickBinding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void ClickBinding::onEnable() {
    auto* button = gameObject().getComponent<engine::Button>();
    if (!button) {
        engine::Log::warning("ClickBinding on '" + name() + "' has no button to listen to");
        return;
    }
    click_ = button->onClick.subscribe([this] {
        // Calling an empty std::function throws, so a binding without an action ignores the click.
        if (action) action();
    });
}

void ClickBinding::onDisable() {
    click_.reset();
}

ClickBinding& bindClick(engine::Button& button, std::function<void()> action) {
    return button.gameObject().addComponent<ClickBinding>(std::move(action));
}
