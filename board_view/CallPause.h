#pragma once
// The pause button of one player: asks the scene's game controller for the
// pause menu, only while the button's player filter lets that player act.
#include "engine/core/Component.h"

// What the pause button needs of the game controller. The controller lives
// in a lower library that cannot name this one, so it is reached through
// this interface (the scene pairs it with the controller).
class PauseMenuOwner {
public:
    virtual ~PauseMenuOwner() = default;
    virtual void displayPause() = 0;
};

class CallPause : public engine::CloneableComponent<CallPause> {
public:
    // Bound to the button.
    void displayPause();
};
