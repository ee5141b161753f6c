/*
 * Implements the press state and tint shared by the controls, and the value logic of toggles,
 * their groups and sliders. Pointer handlers change the state, and update() writes it to the
 * graphics again, so a flag or range set directly from outside shows at the next update. Turning a
 * toggle on calls its group, which turns the others off through the toggles' own setters; this
 * ends there because turning off does not call the group. A slider maps pointer to value and value
 * to handle with the same inset, so the two must change together.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    // The walk starts at the control's own object, so a CanvasGroup beside the control counts too.
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (const auto* g = o->getComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
}

void Selectable::update() {
    refreshTint();
}

void Selectable::refreshTint() {
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
    // Disabled outranks pressed: a control made non-interactable during a press looks disabled,
    // though pressed_ stays set until the release or onDisable().
    if (Graphic* g = targetGraphic.get())
        g->tint = !isInteractable() ? disabledTint : pressed_ ? pressedTint : normalTint;
}

void Selectable::onDisable() {
    // Without this, a control disabled during a press could still look pressed when enabled again.
    pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->tint = normalTint;
}

void Selectable::onPointerDown(PointerEvent&) {
    if (isInteractable()) pressed_ = true;
    // update() is virtual, so a press also refreshes a toggle's mark or a slider's handle, not
    // just the tint.
    update();
}

void Selectable::onPointerUp(PointerEvent&) {
    pressed_ = false;
    update();
}

void Button::onPointerClick(PointerEvent&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick();
}

// ---- Toggle ---------------------------------------------------------------

void ToggleGroup::registerToggle(Toggle& t) {
    // Both setGroup() and onEnable() register, so a repeat must change nothing.
    for (auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::unregisterToggle(Toggle& t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    // notifyOn() loops over this separate list, so a callback that joins or leaves the group does
    // not invalidate its iterators.
    for (const auto& r : toggles_)
        if (Toggle* t = r.get()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

void ToggleGroup::notifyOn(Toggle& on, bool notify) {
    for (Toggle* t : toggles()) {
        if (t == &on || !t->isOn()) continue;
        if (notify)
            t->setIsOn(false);
        else
            t->setIsOnWithoutNotify(false);
    }
}

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->unregisterToggle(*this);
    group_ = g;
    if (g) {
        g->registerToggle(*this);
        // A toggle that joins while on wins over the one already on, which gets its callback.
        if (isOn_) g->notifyOn(*this);
    }
}

void Toggle::onEnable() {
    if (ToggleGroup* g = group_.get()) g->registerToggle(*this);
    if (GameObject* m = graphic.get()) m->setActive(isOn_);
}

void Toggle::onDestroy() {
    if (ToggleGroup* g = group_.get()) g->unregisterToggle(*this);
}

void Toggle::update() {
    Selectable::update();
    if (GameObject* m = graphic.get(); m && m->activeSelf() != isOn_) m->setActive(isOn_);
}

void Toggle::setIsOn(bool on) {
    apply(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    apply(on, false);
}

void Toggle::apply(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before the group is told, so callbacks of the other toggles already see the new
    // state. With A on and B clicked, A reports false first, then B reports true.
    isOn_ = on;
    if (GameObject* m = graphic.get()) m->setActive(on);
    if (on)
        if (ToggleGroup* g = group_.get()) g->notifyOn(*this, notify);
    if (notify) onValueChanged(on);
}

void Toggle::onPointerClick(PointerEvent&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // Holds back clicks only; setIsOn(false) from code can still leave the group with none on.
    if (isOn_ && group_ && !group_->allowSwitchOff) return;
    setIsOn(!isOn_);
}

// ---- Slider ---------------------------------------------------------------

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Works for a reversed range as well: from 10 to 0, the value 8 gives (8 - 10) / (0 - 10) =
    // 0.2.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

float Slider::clampToRange(float v) const {
    // std::clamp requires its lower bound not to exceed the upper, which a reversed range would
    // break.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const {
    return clampToRange(value_);
}

void Slider::set(float v, bool notify) {
    v = clampToRange(v);
    // Compares with the clamped value, not the raw one. If maxValue drops to 5 while value_ is 8,
    // value() is already 5, so setting 5 stores it without a callback.
    const bool changed = v != value();
    value_ = v;
    if (!changed) return;
    updateVisuals();
    if (notify) onValueChanged(value_);
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::setFromPointer(Vec2 world) {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    const Vec2 local = rt->worldToLocal(world);
    const Rect r = rt->localRect();
    // The handle's travel leaves half a handle at each end.
    float inset = 0.0f;
    if (RectTransform* h = handleRect.get()) inset = std::min(h->width() * 0.5f, r.w * 0.25f);
    // On a bar 100 wide with a handle of 20, the inset is 10 and the travel 80, so a pointer 30
    // from the left gives (30 - 10) / 80 = 0.25.
    const float t = r.w - 2 * inset > 0 ? (local.x - r.x - inset) / (r.w - 2 * inset) : 0.0f;
    setValue(lerp(minValue, maxValue, std::clamp(t, 0.0f, 1.0f)));
}

void Slider::onPointerDown(PointerEvent& e) {
    Selectable::onPointerDown(e);
    if (isInteractable()) setFromPointer(e.position);
}

void Slider::onDrag(PointerEvent& e) {
    if (isInteractable()) setFromPointer(e.position);
}

void Slider::update() {
    Selectable::update();
    // The range may have been changed by hand; the stored value follows
    // quietly, as no one moved the slider.
    value_ = clampToRange(value_);
    updateVisuals();
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    auto* rt = attached() ? gameObject().getComponent<RectTransform>() : nullptr;
    float inset = 0.0f;
    if (RectTransform* h = handleRect.get(); h && rt)
        inset = std::min(h->width() * 0.5f, rt->width() * 0.25f);
    const float span = rt ? rt->width() : 0.0f;
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = {0, 1};
        f->pivot = {0, 0.5f};
        f->anchoredPosition = {0, 0};
        // The reverse of the pointer mapping: t = 0.25 with span 100 and inset 10 gives a fill 30
        // wide. Both anchors have x = 0, so sizeDelta.x is the whole width, while the height
        // follows the parent.
        f->sizeDelta = {inset + t * (span - 2 * inset), 0};
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = h->anchorMax = {0, 0.5f};
        h->anchoredPosition = {inset + t * (span - 2 * inset) + (0.5f - h->pivot.x) * 0.0f, 0};
    }
}

}  // namespace engine
