#pragma once
// Wakes the computer characters of a local game. Its object's direct children
// are the characters, one inactive object per character named exactly as the
// set-up stores it ("CareFree(AI)", ...), each carrying an IAPlayer and one
// policy. When it starts it asks the scene's match: online, or without a
// match, it wakes nobody; otherwise a computer seat wakes the child of that
// exact name for that colour (white first, then black; the same character
// named twice ends up playing black).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

class AIManager : public engine::Component {
protected:
    void start() override;

private:
    void wake(const std::string& playerName, uint8_t color);
};
