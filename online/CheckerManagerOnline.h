#pragma once
// Switches the game scene's online components on exactly in online games:
// when enabled, `OnlineManager` (the object holding them) is activated when
// the scene's match is online and deactivated otherwise.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class CheckerManagerOnline : public engine::CloneableComponent<CheckerManagerOnline> {
public:
    engine::Ref<engine::GameObject> OnlineManager;

protected:
    void onEnable() override;
};
