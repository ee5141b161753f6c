#include "board_view/PauseManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

bool PauseManager::isPaused = false;

void PauseManager::onEnable() {
    startTask(applyTimeScale());
}

engine::Task PauseManager::applyTimeScale() {
    // Frames go on at time scale 0, so this wait never freezes itself.
    while (gameObject().activeInHierarchy()) {
        time().setTimeScale(isPaused ? 0.0 : 1.0);
        co_await engine::nextFrame();
    }
}

void PauseManager::onDisable() {
    time().setTimeScale(1.0);
}
