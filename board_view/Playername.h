#pragma once
// Shows a player's stored name on the label of the same object when the
// component starts: "nameJWhite" for Color 1, "nameJBlack" for Color 2.
#include <cstdint>

#include "engine/core/Component.h"

class Playername : public engine::CloneableComponent<Playername> {
public:
    std::int32_t Color = 0;  // 1 white, 2 black; any other value leaves the label alone

protected:
    void start() override;
};
