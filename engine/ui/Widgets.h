#pragma once
// Dropdown, InputField and ScrollRect.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A vertically scrolled view of `content` through `viewport` (its own
// rectangle when unset). Dragging moves the content with the pointer, the
// wheel scrolls by scrollSensitivity per step, and a released drag keeps
// going and slows down (inertia). The content is kept inside its range.
// A press on the list gives it the keyboard: Up and Down scroll a wheel step,
// Page Up and Page Down a viewport, Home and End go to the top and bottom.
class ScrollRect : public CloneableComponent<ScrollRect>,
                   public PointerDownHandler,
                   public DragHandler,
                   public ScrollHandler,
                   public KeyHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool inertia = true;
    float decelerationRate = 0.135f;               // velocity kept after one second
    float scrollSensitivity = 60.0f;               // reference units per wheel step or arrow key
    bool takesKeyboardFocus = true;                // off: a press leaves the focus to the parents
    OwnedEvent<ScrollRect, float> onValueChanged;  // vertical normalised position

    // 1 shows the top of the content, 0 its bottom.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
    float velocity() const { return velocity_; }
    void stopMovement() { velocity_ = 0; }
    // How far the content can move (content height - viewport height, >= 0).
    float scrollRange() const;
    // How far the content is scrolled down from its top, in its units.
    float scrollOffset() const { return offset(); }
    void setScrollOffset(float y) { setOffset(y); }
    // Scrolls the least that shows the band [top, top + height] of the content
    // (units down from its top), its top when it is taller than the view.
    void scrollToShow(float top, float height);
    float viewHeight() const;

    void onPointerDown(PointerEvent& e) override;
    void onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEndDrag(PointerEvent& e) override;
    void onScroll(PointerEvent& e) override;
    bool onKeyDown(const KeyEvent& e) override;
    bool takesFocusOnPress() const override { return takesKeyboardFocus; }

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

class Dropdown;

// The keyboard side of an open drop-down list (on the list's full-screen
// blocker, so a press anywhere on the list keeps the focus there).
class DropdownListKeys : public Component, public KeyHandler {
public:
    Ref<Dropdown> owner;
    bool onKeyDown(const KeyEvent& e) override;
    void onFocusLost() override;
};

// A caption showing the chosen option; a click opens the list of options
// below it (on top of everything), a click on an option chooses it, a click
// outside closes the list. A list longer than the room below opens upwards
// when there is more room above, and scrolls (wheel, drag, keys) when it is
// still too long. While it is open it has the keyboard: Up, Down, Page Up,
// Page Down, Home and End move the highlight, Enter or Space choose the
// highlighted option, Escape closes the list unchanged.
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
    Color selectedColor{220, 232, 255, 255};  // behind the highlighted option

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
    // The open list's scroll view (null when closed).
    ScrollRect* listScroll() const { return listScroll_.get(); }
    // The option the keys would choose (-1 when closed).
    int highlighted() const { return expanded() ? highlighted_ : -1; }
    void setHighlighted(int index);
    // What a key does to the open list; true when used (every key is, while open).
    bool onListKey(const KeyEvent& e);

    void onPointerClick(PointerEvent& e) override;

protected:
    void onDisable() override;

private:
    void set(int v, bool notify);
    int visibleItems() const;
    int value_ = 0;
    int highlighted_ = 0;
    Ref<GameObject> list_;
    Ref<ScrollRect> listScroll_;
    std::vector<Ref<Image>> itemImages_;
    SubscriptionSet listSubs_;
};

// One line of editable text. A press gives it the keyboard (SDL text input)
// and puts the caret at the pressed character; dragging selects, a double
// press selects a word and a triple press everything. Keys: Left and Right
// (by word with Ctrl), Home and End, with Shift to select; Backspace and
// Delete (by word with Ctrl); Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V through the
// system clipboard; Enter, Escape or a press elsewhere end the edit. Typing
// replaces the selection. Positions are byte offsets that always fall between
// whole characters (accents and other combining marks stay with their
// letter). The label is kept on one line and slides sideways inside its
// parent to keep the caret in view; give the parent a RectMask to clip it.
class InputField : public CloneableComponent<InputField, Selectable>,
                   public DragHandler,
                   public TextInputHandler {
public:
    Ref<Text> textComponent;
    Ref<GameObject> placeholder;  // shown while the text is empty
    Ref<GameObject> caret;        // a child of the label; blinks at the caret while editing
    // Behind the selected text; made (as the label's sibling, drawn before it)
    // on first use when not set.
    Ref<RectTransform> selectionHighlight;
    Color selectionColor{96, 150, 255, 110};
    int characterLimit = 0;  // in characters; 0: none
    OwnedEvent<InputField, const std::string&> onValueChanged;
    OwnedEvent<InputField, const std::string&> onEndEdit;

    static constexpr double kBlinkPeriod = 1.0;  // seconds; the caret shows for 55 % of it

    const std::string& text() const { return text_; }
    // Cut to the limit; the caret goes to the end, with nothing selected.
    void setText(std::string t);
    bool focused() const;
    void focus();
    // Ends the edit: fires onEndEdit once.
    void endEdit();

    std::size_t caretPosition() const { return caret_; }
    std::size_t selectionAnchor() const { return anchor_; }
    bool hasSelection() const { return anchor_ != caret_; }
    // [start, end) of the selection.
    std::pair<std::size_t, std::size_t> selection() const;
    std::string selectedText() const;
    // Anchor and caret, each moved to the nearest character edge at or before it.
    void select(std::size_t anchor, std::size_t caret);
    void setCaretPosition(std::size_t at) { select(at, at); }
    void selectAll() { select(0, text_.size()); }
    // Replaces the selection (or inserts at the caret) with what fits the limit.
    void replaceSelection(std::string_view utf8);
    void copy();
    void cut();
    void paste();
    // The character edge nearest to a screen point (pixels, y up).
    std::size_t positionAt(Vec2 screenPoint) const;
    // How far the label is moved to the left to keep the caret in view.
    float scrollOffset() const { return scroll_; }
    // Where the caret is drawn from the label's left edge, in its units.
    float caretX() const;
    bool caretShown() const;

    void onPointerDown(PointerEvent& e) override;
    void onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEndDrag(PointerEvent& e) override;
    bool onKeyDown(const KeyEvent& e) override;
    bool takesFocusOnPress() const override;
    void onFocusGained() override;
    void onFocusLost() override;
    void onTextInput(const char* utf8) override;
    void onBackspace();
    void onSubmit();

    // The field holding the keyboard, if any.
    static InputField* current();
    // Fired with true when a field takes the keyboard, false when none has it.
    static OwnedEvent<InputField, bool>& keyboardWanted();

protected:
    void update() override;
    void onDisable() override;

private:
    enum class Limit { RefuseWhole, Truncate };
    void edit(std::size_t from, std::size_t to, std::string_view add, Limit limit);
    void moveCaret(std::size_t to, bool extend);
    void refresh();
    void touch();  // the caret shows solid for a moment after each move or edit
    void placeLabel();
    float xOf(std::size_t position) const;
    float textOrigin() const;  // the text's start from the label's left edge
    RectTransform* labelRect() const;
    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    bool editing_ = false;
    float scroll_ = 0.0f;
    double lastActivity_ = 0.0;
    std::pair<std::size_t, std::size_t> dragWord_{0, 0};
    bool dragByWord_ = false;
    std::optional<int> textAlignment_;  // the label's own alignment
    std::optional<float> labelX_;       // the label's own anchored x
};

}  // namespace engine
