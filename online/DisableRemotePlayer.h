#pragma once
// Chooses the colour played on this device when an online game scene starts:
// the first user of the current game room plays white on both devices. If
// that is this player, black is the remote colour (the board's non-human
// player 2), otherwise white is (1); then the board is reset. Without a
// current room, or with an empty one, nothing is set.
#include "engine/core/Component.h"

class DisableRemotePlayer : public engine::CloneableComponent<DisableRemotePlayer> {
protected:
    void onEnable() override;
};
