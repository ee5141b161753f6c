/*
 * Each frame compares the side a control belongs to with the board's nonHumanPlayer, and stores or
 * applies the result. SwitchPlayer needs a FilterPlayer on its own object: without one its face
 * stays disabled and a release only logs a warning. An accepted release goes on to the board's
 * switchPlayer, which can still refuse it.
 */
#include "board_view/PlayerControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Selectable.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"

bool FilterPlayer::activeFor(std::int32_t owner) {
    const int nonHuman = Board4::getInstance().nonHumanPlayer;
    // With nonHuman 0 or 3 every owner is active; with 1, owner 1 is blocked and owner 2 stays
    // active.
    return !(owner == nonHuman && nonHuman != 0 && nonHuman != 3);
}

void FilterPlayer::onEnable() {
    isActive = activeFor(owner);
}

void FilterPlayer::update() {
    isActive = activeFor(owner);
}

void DisableForNonHuman::start() {
    if (!button) button = gameObject().getComponent<engine::Button>();
    if (!button)
        engine::Log::warning("DisableForNonHuman on " + gameObject().name() + ": no Button");
}

void DisableForNonHuman::update() {
    if (engine::Button* b = button.get())
        b->interactable = player != matchBoard(*this).nonHumanPlayer;
}

void SwitchPlayer::start() {
    if (!myAnimator) myAnimator = gameObject().getComponent<engine::Animator>();
}

void SwitchPlayer::fixedUpdate() {
    if (engine::Animator* a = myAnimator.get()) {
        const int current = matchBoard(*this).currentPlayer;
        a->setBool("isThinking", current != 0 && current != playerColor);
    }
}

bool SwitchPlayer::canEndTurn() const {
    const Board& board = matchBoard(*this);
    // playerColor receives the turn, so the control's owner is the other side: ~1 & 3 gives 2, ~2
    // & 3 gives 1.
    const int owner = ~playerColor & 3;
    const FilterPlayer* filter = gameObject().getComponent<FilterPlayer>();
    // Asks the rule itself, as isActive may not be refreshed yet in this frame.
    return filter && FilterPlayer::activeFor(filter->owner) && board.currentPlayer == owner &&
           board.moveCount > 0 && !board.isWaitingCapture;
}

void SwitchPlayer::update() {
    if (engine::Button* b = face.get()) b->interactable = canEndTurn();
}

void SwitchPlayer::onPointerUp(engine::PointerEvent& e) {
    // Sliding off the control before lifting the finger takes the press back,
    // as on any button.
    const engine::GameObject* over = e.hitObject;
    // A hit on a child of the control counts as the control.
    if (!over || (over != &gameObject() && !over->isDescendantOf(gameObject()))) return;
    const FilterPlayer* filter = gameObject().getComponent<FilterPlayer>();
    if (!filter) {
        engine::Log::warning("SwitchPlayer on " + gameObject().name() + ": no FilterPlayer");
        return;
    }
    if (filter->isActive) matchBoard(*this).switchPlayer(playerColor);
}
