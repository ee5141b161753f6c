/*
 * Passes a press of the pause button on to the first PauseMenuOwner in the scene, provided the
 * FilterPlayer on the same object is active; a missing filter or owner only logs a warning.
 */
#include "board_view/CallPause.h"

#include "board_view/PlayerControls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

void CallPause::displayPause() {
    const FilterPlayer* filter = gameObject().getComponent<FilterPlayer>();
    if (!filter) {
        engine::Log::warning("CallPause on " + gameObject().name() + ": no FilterPlayer");
        return;
    }
    if (!filter->isActive) return;
    const auto owners = scenes().findComponents<PauseMenuOwner>();
    if (owners.empty()) {
        engine::Log::warning("CallPause: no game controller in the scene");
        return;
    }
    owners.front()->displayPause();
}
