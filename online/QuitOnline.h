#pragma once
// Leaving an online game: when enabled (the scene shows it as the player
// leaves), online play ends on SmartFoxManager (quitOnline: stored
// "isOnline" := 0, back to "Lobby").
#include "engine/core/Component.h"

class QuitOnline : public engine::CloneableComponent<QuitOnline> {
protected:
    void onEnable() override;
};
