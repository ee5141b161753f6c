#pragma once
// Open and close motion of a page or a dialog panel, on the object's Animator.
//
// The Animator is expected to hold an entry state (its defaultState, posed at
// once, moving on to "open" by itself), an "open" state and a "close" state
// that moves on to a resting state when its tween ends, with the triggers
// "open" and "close" leading to them; CloseOnExit on the same object hides it
// when "close" has played out. Each time the object is shown the Animator
// starts again from its entry state, so a page always opens with its motion.
// While it closes the panel lets the pointer through, so the page under it
// answers at once.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Animator.h"

class UIScreenAnimator : public engine::CloneableComponent<UIScreenAnimator> {
public:
    engine::Ref<engine::Animator> animator_;

    // The Animator of this object, looked up on first use and kept.
    engine::Animator* animator();

    void openPage();
    void closePage();
    // Whether closePage() will hide the object at the end of its motion (an
    // Animator with a "close" state, a CloseOnExit, and the object shown);
    // otherwise whoever closes it hides it at once.
    bool closesItself();

protected:
    void awake() override;
    void onEnable() override;

private:
    void letPointerThrough(bool through);
};

// The motion every page and dialog shares: an Animator with the entry state
// "hidden", "open" and "close" (which comes to rest in "closed"), with their
// triggers, a UIScreenAnimator and a CloseOnExit. A page fades in while it
// rises a little; a dialog fades in from slightly smaller. Both open in
// kOpenSeconds and close in kCloseSeconds.
enum class PanelMotion { Page, Dialog };
constexpr float kOpenSeconds = 0.2f;
constexpr float kCloseSeconds = 0.16f;
UIScreenAnimator& addPanelMotion(engine::GameObject& panel, PanelMotion motion);

// Hides the object carrying the Animator when the state `state` is left at
// the end of its tween. A close that another state interrupts (the panel
// opened again mid-close) leaves the object shown.
class CloseOnExit : public engine::CloneableComponent<CloseOnExit> {
public:
    std::string state = "close";

    CloseOnExit() = default;
    CloseOnExit(const CloseOnExit& other) : CloneableComponent(other), state(other.state) {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Subscription exited_;
};
