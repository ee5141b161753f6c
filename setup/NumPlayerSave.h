#pragma once
// The slot (1 or 2) whose name or pawn the set-up screen is choosing; set by
// the slot buttons (EnvoyerNum), read by the pawn buttons (NotifyPawnNumber).
#include <cstdint>

#include "engine/core/Component.h"

class NumPlayerSave : public engine::CloneableComponent<NumPlayerSave> {
public:
    std::int32_t numPlayer = 0;

    std::int32_t NumPlayer() const { return numPlayer; }
    void NumPlayer(std::int32_t slot) { numPlayer = slot; }
};
