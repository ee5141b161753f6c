#pragma once
// Shows a player's name, as the match in play has it, on the label of the
// same object: white's for Color 1, black's for Color 2 (the stored
// "nameJWhite" / "nameJBlack" when no match is played). Shown when the
// component starts, and again when the match is told a new name for that
// colour (the host-room opponent arrives once the game scene is up).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class Playername : public engine::CloneableComponent<Playername> {
public:
    std::int32_t Color = 0;  // 1 white, 2 black; any other value leaves the label alone

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void show();

    engine::SubscriptionSet match_;
};
