#pragma once
// Binds a button's click to an action for as long as the button's object is
// enabled: how a scene wires its buttons to operations such as NextPage or
// clickYes. The action should hold Refs, not raw pointers, to what it calls.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

class ClickBinding : public engine::CloneableComponent<ClickBinding> {
public:
    std::function<void()> action;

    ClickBinding() = default;
    explicit ClickBinding(std::function<void()> a) : action(std::move(a)) {}
    ClickBinding(const ClickBinding& o) : CloneableComponent(o), action(o.action) {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Subscription click_;
};

// Adds a ClickBinding with `action` to the button's object.
ClickBinding& bindClick(engine::Button& button, std::function<void()> action);
