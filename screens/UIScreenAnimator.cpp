/*
 * Drives a panel's opening and closing through triggers on its Animator, and switches the panel's
 * hold on the pointer to match. addPanelMotion() builds the states that those triggers lead to.
 * CloseOnExit listens for the end of the close and deactivates the object, so that showing it
 * again runs onEnable() and restarts the motion.
 */
#include "screens/UIScreenAnimator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

engine::Animator* UIScreenAnimator::animator() {
    // An empty reference is looked up again on each call, so an Animator added after awake() is
    // still found.
    if (!animator_) animator_ = gameObject().getComponent<engine::Animator>();
    return animator_.get();
}

void UIScreenAnimator::awake() {
    animator();
}

void UIScreenAnimator::onEnable() {
    letPointerThrough(false);
    engine::Animator* a = animator();
    if (a && !a->defaultState.empty()) a->jumpTo(a->defaultState);
}

void UIScreenAnimator::openPage() {
    letPointerThrough(false);
    if (engine::Animator* a = animator()) {
        // Clears a close that is still pending, so that it cannot follow this open; closePage()
        // does the reverse.
        a->resetTrigger("close");
        a->setTrigger("open");
    }
}

void UIScreenAnimator::closePage() {
    if (engine::Animator* a = animator()) {
        a->resetTrigger("open");
        a->setTrigger("close");
    }
    // A panel that will not hide itself may stay up, so it keeps taking the pointer.
    if (closesItself()) letPointerThrough(true);
}

bool UIScreenAnimator::closesItself() {
    engine::Animator* a = animator();
    if (!a || !a->isActiveAndEnabled() || !gameObject().getComponent<CloseOnExit>()) return false;
    return std::any_of(a->states.begin(), a->states.end(),
                       [](const engine::AnimatorState& s) { return s.name == "close"; });
}

void UIScreenAnimator::letPointerThrough(bool through) {
    auto* group = gameObject().getComponent<engine::CanvasGroup>();
    // Without a CanvasGroup there is nothing to restore, so one is added only when the pointer
    // must first pass.
    if (!group && !through) return;
    if (!group) group = &gameObject().addComponent<engine::CanvasGroup>();
    group->blocksRaycasts = !through;
    group->interactable = !through;
}

UIScreenAnimator& addPanelMotion(engine::GameObject& panel, PanelMotion motion) {
    using engine::AnimatorPose;
    using engine::Ease;
    using engine::Vec2;
    auto& a = panel.addComponent<engine::Animator>();
    // Pages keep their place and only their content moves: the anchored
    // position is the one the scene gave.
    Vec2 rest{};
    if (auto* rt = panel.getComponent<engine::RectTransform>()) rest = rt->anchoredPosition;
    AnimatorPose hidden, shown, gone;
    if (motion == PanelMotion::Page) {
        // With a rest y of 10 the page starts at -30, settles at 10 and leaves towards 34.
        hidden = {rest + Vec2{0, -40}, Vec2{1, 1}, {}, 0.0f};
        shown = {rest, Vec2{1, 1}, {}, 1.0f};
        gone = {rest + Vec2{0, 24}, Vec2{1, 1}, {}, 0.0f};
    } else {
        hidden = {rest, Vec2{0.92f, 0.92f}, {}, 0.0f};
        shown = {rest, Vec2{1, 1}, {}, 1.0f};
        gone = {rest, Vec2{0.96f, 0.96f}, {}, 0.0f};
    }
    a.addState("hidden", hidden, 0.0f).next = "open";
    a.addState("open", shown, kOpenSeconds, Ease::OutCubic);
    a.addState("close", gone, kCloseSeconds, Ease::InOutCubic).next = "closed";
    // Same pose as "close", so nothing jumps on entering it; moving here is what makes "close"
    // exit.
    a.addState("closed", gone, 0.0f);
    a.addTransition("*", "open", "open");
    a.addTransition("*", "close", "close");
    a.defaultState = "hidden";
    // Menus keep moving while a game's pause stops game time.
    a.useUnscaledTime = true;
    // Both components come after the Animator is set up: their onEnable() looks it up, and
    // UIScreenAnimator's also reads defaultState.
    panel.addComponent<CloseOnExit>();
    return panel.addComponent<UIScreenAnimator>();
}

void CloseOnExit::onEnable() {
    auto* a = gameObject().getComponent<engine::Animator>();
    if (!a) return;
    engine::Ref<engine::Animator> anim(a);
    exited_ = a->stateExited.subscribe([this, anim](const std::string& left) {
        // Left while still tweening: something else took over before the
        // close had played out.
        if (left == state && anim && !anim->inTransition()) gameObject().setActive(false);
    });
}

// Drops the handler, which captures this; onEnable() subscribes afresh.
void CloseOnExit::onDisable() {
    exited_.reset();
}
