#pragma once
// Applies a registration of the main player as vela master: when the game
// scene starts and the match's registration is the word "Vela" (any case),
// the match's main player ("playerMain") plays this game under the vela rule; any other
// registration leaves the main board without a vela master.
#include "engine/core/Component.h"

class VelaSetter : public engine::CloneableComponent<VelaSetter> {
protected:
    void start() override;
};
