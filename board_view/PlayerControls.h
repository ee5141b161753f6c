#pragma once
// The controls that belong to one side of the board: the end-of-turn control
// and the filters that keep a person from using the controls of the colour
// played by the computer or the remote player (the board's nonHumanPlayer).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

// Whether a control of `owner` may act on this device. Every other control
// of the side reads isActive, refreshed every frame.
class FilterPlayer : public engine::CloneableComponent<FilterPlayer> {
public:
    std::int32_t owner = 0;  // the player the control belongs to
    bool isActive = false;

    // The rule itself, for the current board.
    static bool activeFor(std::int32_t owner);

protected:
    void onEnable() override;  // no stale value before the first frame
    void update() override;
};

// Keeps the button of the same object interactive exactly when `player` is
// not the colour played elsewhere.
class DisableForNonHuman : public engine::CloneableComponent<DisableForNonHuman> {
public:
    std::int32_t player = 0;
    engine::Ref<engine::Button> button;  // looked up when the component starts

protected:
    void start() override;
    void update() override;
};

// A player's end-of-turn control: releasing it (over the control) passes the turn to
// playerColor (the board refuses while the player to move has not moved or a
// capture choice is pending). Its animator's "isThinking" is set while the
// other player is to move. Its face, when set, is interactive exactly while
// a release would end the turn, so the control never looks ready when it
// would do nothing: drawn disabled before the first move, during a choice,
// in the other player's turn and on a side played elsewhere.
class SwitchPlayer : public engine::CloneableComponent<SwitchPlayer>,
                     public engine::PointerDownHandler,
                     public engine::DragHandler,
                     public engine::PointerUpHandler {
public:
    std::int32_t playerColor = 0;
    engine::Ref<engine::Animator> myAnimator;  // looked up when the component starts
    engine::Ref<engine::Button> face;          // optional: the drawn control

    // Whether a release now would pass the turn (the filter of the object
    // active, its owner to move, a move made, no choice pending).
    bool canEndTurn() const;

    void onPointerDown(engine::PointerEvent&) override {}
    void onDrag(engine::PointerEvent&) override {}
    void onPointerUp(engine::PointerEvent& e) override;

protected:
    void start() override;
    void fixedUpdate() override;
    void update() override;
};
