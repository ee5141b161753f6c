/*
 * Swaps the pause menu for the give-up dialog and fits it to the side that asks, by switching
 * scene objects on and off; unset references are skipped.
 */
#include "board_view/CallEndGame.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "rules/match/Match.h"

namespace {
void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void CallEndGame::callSurrend(std::int32_t surrending) {
    // Tested before anything is shown, so a refused request leaves the pause menu as it was.
    if (surrending == matchBoard(*this).nonHumanPlayer) return;
    show(pauseMenu, false);
    show(surrendDialog, true);
    // Only asked: the give-up is logged when it is confirmed.
    engine::Log::info(std::to_string(surrending) + " is asked to confirm giving up");
    // Each branch also hides the other pair, because the objects keep their state from the
    // previous request.
    if (surrending == 1) {
        show(surrendConfirm1, true);
        show(surrendMessage2, true);
        show(surrendConfirm2, false);
        show(surrendMessage1, false);
    } else if (surrending == 2) {
        show(surrendConfirm2, true);
        show(surrendMessage1, true);
        show(surrendConfirm1, false);
        show(surrendMessage2, false);
    }
}

void CallEndGame::surrendConfirmed(std::int32_t surrending) {
    engine::Log::info(std::to_string(surrending) + " surrendered !");
}
