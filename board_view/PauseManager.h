#pragma once
// The pause of game time: while isPaused is set, the engine's time scale is
// 0, which stops the fixed steps, the animations on game time and every timed
// wait of the game's tasks (the computer's thinking, the referee). isPaused is
// shared by every pause control and outlives the scene; leaving the scene
// puts the time scale back to 1 but keeps the flag, which the pause menu's
// controls clear. The time scale follows the flag whenever the component is
// enabled, also after its object was hidden and shown again.
#include "engine/core/Component.h"
#include "engine/core/Task.h"

class PauseManager : public engine::CloneableComponent<PauseManager> {
public:
    static bool isPaused;

    // Bound to controls: toggles isPaused.
    void PauseGame() { isPaused = !isPaused; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Task applyTimeScale();
};
