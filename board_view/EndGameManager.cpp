/*
 * Picks one message from `winner` each time the dialog is enabled, so `winner` has to be written
 * before the object is activated.
 */
#include "board_view/EndGameManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "rules/match/Match.h"

namespace {
void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void EndGameManager::onEnable() {
    chooseMessage();
}

void EndGameManager::chooseMessage() {
    show(winMessage, false);
    show(loseMessage, false);
    show(drawMessage, false);
    // Facing the same way as its parent: no turn of its own, whatever the
    // last game left.
    engine::RectTransform* rt = gameObject().getComponent<engine::RectTransform>();
    if (rt) rt->localRotation = 0.0f;
    // With no winner yet, the dialog stays without a message, the three having just been hidden.
    if (winner == 0) return;
    if (winner == 3) {
        show(drawMessage, true);
        return;
    }
    const int nonHuman = matchBoard(*this).nonHumanPlayer;
    if (nonHuman == 0) {
        show(winMessage, true);
        if (winner == 2 && rt) rt->localRotation = 180.0f;
        return;
    }
    // One side is not a local person here: with nonHuman 2, winner 2 shows the loss and winner 1
    // the win.
    show(winner == nonHuman ? loseMessage : winMessage, true);
}
