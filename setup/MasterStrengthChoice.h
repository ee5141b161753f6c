#pragma once
// The strength of "Master(AI)" on the set-up screen: three toggles (easy,
// medium, strong) shown only while the slot they belong to is given to the
// master. The stored choice ("masterStrength") is what the toggles show; a
// toggle turned on stores its strength at once and commits it.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

class MasterStrengthChoice : public engine::CloneableComponent<MasterStrengthChoice> {
public:
    // The slot's stored name ("nameJ1" or "nameJ2"): the row shows while it is the master.
    std::string slotKey;
    engine::Ref<engine::GameObject> row;
    std::array<engine::Ref<engine::Toggle>, 3> toggles;  // easy, medium, strong

    MasterStrengthChoice() = default;
    // A copy subscribes on its own when enabled.
    MasterStrengthChoice(const MasterStrengthChoice& o)
        : CloneableComponent(o), slotKey(o.slotKey), row(o.row), toggles(o.toggles) {}

protected:
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    engine::SubscriptionSet subs_;
};
