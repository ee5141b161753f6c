#pragma once
// Dropdown, InputField and ScrollRect.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A caption showing the chosen option; a click opens the list of options
// below it (on top of everything), a click on an option chooses it, a click
// outside closes the list.
class Dropdown : public CloneableComponent<Dropdown, Selectable>, public PointerClickHandler {
public:
    std::vector<std::string> options;
    Ref<Text> captionText;
    OwnedEvent<Dropdown, int> onValueChanged;
    // Look of the open list.
    float itemHeight = 96.0f;
    float itemFontSize = 36.0f;
    Color listColor{250, 250, 252, 255};
    Color itemTextColor{30, 34, 48, 255};
    Color selectedColor{220, 232, 255, 255};

    int value() const { return value_; }
    // Clamped to the options; callbacks only on a change.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void clearOptions();
    void addOptions(const std::vector<std::string>& more);
    void refreshShownValue();

    void show();
    void hide();
    bool expanded() const { return static_cast<bool>(list_); }
    // The open list's option buttons (empty when closed), for tests and tools.
    std::vector<Button*> optionButtons() const;

    void onPointerClick(PointerEvent& e) override;

protected:
    void onDisable() override;

private:
    void set(int v, bool notify);
    int value_ = 0;
    Ref<GameObject> list_;
    SubscriptionSet listSubs_;
};

// One line of editable text. A click gives it the keyboard (SDL text input);
// typed text goes in at the end, Backspace removes the last character, Enter
// or a click elsewhere ends the edit.
class InputField : public CloneableComponent<InputField, Selectable>,
                   public PointerClickHandler,
                   public TextInputHandler {
public:
    Ref<Text> textComponent;
    Ref<GameObject> placeholder;  // shown while the text is empty
    Ref<GameObject> caret;        // blinks at the end while editing
    int characterLimit = 0;       // in characters; 0: none
    OwnedEvent<InputField, const std::string&> onValueChanged;
    OwnedEvent<InputField, const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(std::string t);
    bool focused() const;
    void focus();
    // Ends the edit: fires onEndEdit once.
    void endEdit();

    void onPointerClick(PointerEvent& e) override;
    void onTextInput(const char* utf8) override;
    void onBackspace() override;
    void onSubmit() override;
    void onFocusLost() override;

    // The field holding the keyboard, if any.
    static InputField* current();
    // Fired with true when a field takes the keyboard, false when none has it.
    static OwnedEvent<InputField, bool>& keyboardWanted();

protected:
    void update() override;
    void onDisable() override;

private:
    void refresh();
    void keepEndInView();
    std::string text_;
    std::optional<int> textAlignment_;  // the label's own alignment
};

// A vertically scrolled view of `content` through `viewport` (its own
// rectangle when unset). Dragging moves the content with the pointer, the
// wheel scrolls by scrollSensitivity per step, and a released drag keeps
// going and slows down (inertia). The content is kept inside its range.
class ScrollRect : public CloneableComponent<ScrollRect>,
                   public PointerDownHandler,
                   public DragHandler,
                   public ScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool inertia = true;
    float decelerationRate = 0.135f;               // velocity kept after one second
    float scrollSensitivity = 60.0f;               // reference units per wheel step
    OwnedEvent<ScrollRect, float> onValueChanged;  // vertical normalised position

    // 1 shows the top of the content, 0 its bottom.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
    float velocity() const { return velocity_; }
    void stopMovement() { velocity_ = 0; }
    // How far the content can move (content height - viewport height, >= 0).
    float scrollRange() const;

    void onPointerDown(PointerEvent& e) override;
    void onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEndDrag(PointerEvent& e) override;
    void onScroll(PointerEvent& e) override;

protected:
    void lateUpdate() override;
    void onDisable() override;

private:
    RectTransform* view() const;
    float offset() const;  // 0 at the top
    void setOffset(float y);
    float unitsPerPixel() const;
    bool dragging_ = false;
    float velocity_ = 0;  // units per second, positive scrolls down the content
    float dragMoved_ = 0;
    float lastNotified_ = -1;
};

}  // namespace engine
