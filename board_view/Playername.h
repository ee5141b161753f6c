#pragma once
// Shows a player's name, as the match in play has it, on the label of the
// same object when the component starts: white's for Color 1, black's for
// Color 2 (the stored "nameJWhite" / "nameJBlack" when no match is played).
#include <cstdint>

#include "engine/core/Component.h"

class Playername : public engine::CloneableComponent<Playername> {
public:
    std::int32_t Color = 0;  // 1 white, 2 black; any other value leaves the label alone

protected:
    void start() override;
};
