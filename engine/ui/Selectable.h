#pragma once
// Controls: Button, Toggle (with ToggleGroup) and Slider. A control tints its
// target graphic by state (normal, pressed, disabled) and reacts to the
// pointer only while interactable (its own flag and every CanvasGroup above).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the object's own Graphic when not set
    Color normalTint{255, 255, 255, 255};
    Color pressedTint{200, 200, 200, 255};
    Color disabledTint{200, 200, 200, 128};

    // Own flag and every CanvasGroup above allow interaction.
    bool isInteractable() const;
    bool pressed() const { return pressed_; }
    // Tints the target graphic for the state now; the control does it every
    // update, so only a change made later in the frame needs it.
    void refreshTint();

    void onPointerDown(PointerEvent& e) override;
    void onPointerUp(PointerEvent& e) override;

protected:
    void awake() override;
    void update() override;
    void onDisable() override;
    bool pressed_ = false;
};

class Button : public CloneableComponent<Button, Selectable>, public PointerClickHandler {
public:
    OwnedEvent<Button> onClick;
    void onPointerClick(PointerEvent& e) override;
};

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false, clicking
// the toggle that is on keeps it on.
class ToggleGroup : public CloneableComponent<ToggleGroup> {
public:
    bool allowSwitchOff = false;
    // Turns the others off, with their callbacks only when notify is set.
    void notifyOn(Toggle& toggle, bool notify = true);
    bool anyOn() const;
    std::vector<Toggle*> toggles() const;
    void registerToggle(Toggle& t);
    void unregisterToggle(Toggle& t);

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public CloneableComponent<Toggle, Selectable>, public PointerClickHandler {
public:
    Ref<GameObject> graphic;  // shown while on (the check mark)
    OwnedEvent<Toggle, bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes; the group turns the others off.
    void setIsOn(bool on);
    // The same without callbacks, for this toggle and the ones its group
    // turns off (restoring a stored state).
    void setIsOnWithoutNotify(bool on);
    void setGroup(ToggleGroup* group);
    ToggleGroup* group() const { return group_.get(); }

    void onPointerClick(PointerEvent& e) override;

protected:
    void onEnable() override;
    void onDestroy() override;
    void update() override;

private:
    void apply(bool on, bool notify);
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

// A value between minValue and maxValue, left to right; set by pressing or
// dragging along the bar.
class Slider : public CloneableComponent<Slider, Selectable>, public DragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    OwnedEvent<Slider, float> onValueChanged;

    // Always inside the range, also right after the range was changed.
    float value() const;
    float normalizedValue() const;
    // Clamped (and rounded with wholeNumbers); callbacks only on a change.
    void setValue(float v);
    void setValueWithoutNotify(float v);

    void onPointerDown(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;

protected:
    void update() override;

private:
    void setFromPointer(Vec2 worldPoint);
    void set(float v, bool notify);
    float clampToRange(float v) const;
    void updateVisuals();
    float value_ = 0.0f;
};

}  // namespace engine
