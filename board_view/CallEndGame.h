#pragma once
// The give-up controls: a player's give-up button opens the give-up dialog
// with that player's confirmation button and the message addressed to the
// other player. The colour played by the computer or the remote player
// cannot give up from this device.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class CallEndGame : public engine::CloneableComponent<CallEndGame> {
public:
    engine::Ref<engine::GameObject> pauseMenu;
    engine::Ref<engine::GameObject> surrendDialog;
    engine::Ref<engine::GameObject> surrendMessage1;
    engine::Ref<engine::GameObject> surrendMessage2;
    engine::Ref<engine::GameObject> surrendConfirm1;
    engine::Ref<engine::GameObject> surrendConfirm2;

    // Bound to each player's give-up control.
    void callSurrend(std::int32_t surrending);
    void callEquality(std::int32_t) {}
    // The player confirmed the give-up (the game ends for the other side).
    void surrendConfirmed(std::int32_t surrending);
};
