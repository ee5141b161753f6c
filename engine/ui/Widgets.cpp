/*
 * Runs three controls: a dropdown that builds its option list on opening and destroys it on
 * closing, a one-line text field, and a vertical scroll view that the dropdown's list also uses.
 * Keyboard input reaches them through KeyboardFocus, so an open list, a field being edited and a
 * focused scroll view take keys one at a time. In the field, key, paste and typing handlers
 * compute a byte range and pass it to edit(), which changes the text, refreshes the label and
 * reports it; update() then places label, caret and highlight. In the scroll view, drags, wheel,
 * keys and inertia end in setOffset(), which clamps and notifies.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Focus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace engine {

// ---- Dropdown -------------------------------------------------------------

namespace {
constexpr float kListPadding = 8.0f;  // inside the list panel, around the options
constexpr float kListGap = 4.0f;      // between the dropdown and its list
constexpr float kEdgeMargin = 8.0f;   // kept free at the canvas edge
}  // namespace

// Clamps first and compares afterwards, so an out-of-range request that lands on the current value
// is no change. With three options, 7 becomes 2; with none, the value is 0. The value and the
// caption are updated before the callback, so a handler already sees the new state.
void Dropdown::set(int v, bool notify) {
    if (options.empty())
        v = 0;
    else
        v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    const bool changed = v != value_;
    value_ = v;
    refreshShownValue();
    if (changed && notify) onValueChanged(value_);
}

void Dropdown::setValue(int v) {
    set(v, true);
}
void Dropdown::setValueWithoutNotify(int v) {
    set(v, false);
}

// The value falls back to 0 without a callback, even when another option was chosen before.
void Dropdown::clearOptions() {
    options.clear();
    value_ = 0;
    refreshShownValue();
}

// The value stays as it is, but the caption has to be refreshed: value 0 shows nothing while there
// are no options and gains a text with the first one added.
void Dropdown::addOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* t = captionText.get())
        t->setText((value_ >= 0 && value_ < static_cast<int>(options.size()))
                       ? options[static_cast<std::size_t>(value_)]
                       : std::string());
}

void Dropdown::onPointerClick(PointerEvent&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (expanded())
        hide();
    else
        show();
}

// The list hangs under the canvas root, not under this object, so it would stay open if it were
// not closed here.
void Dropdown::onDisable() {
    Selectable::onDisable();
    hide();
}

// Selects by name prefix, since the blocker itself carries a Button too and must not count as an
// option. The panel's name, Options, passes the same test, but the panel has no Button. The result
// is empty while the list is closed.
std::vector<Button*> Dropdown::optionButtons() const {
    std::vector<Button*> out;
    if (GameObject* l = list_.get())
        for (Button* b : l->getComponentsInChildren<Button>())
            if (b->gameObject().name().rfind("Option", 0) == 0) out.push_back(b);
    return out;
}

// Builds blocker, panel, viewport, items and one row per option, in that nesting, and then hands
// the keyboard to the blocker. Does nothing when the list is already open or there is nothing to
// choose.
void Dropdown::show() {
    if (expanded() || options.empty()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    GameObject& root = gameObject().root();
    auto* canvas = root.getComponent<Canvas>();
    auto* rootRect = root.getComponent<RectTransform>();
    if (!rt || !canvas || !rootRect) {
        Log::warning("Dropdown " + name() + " is not under a canvas; its list cannot open");
        return;
    }
    // A full-canvas blocker under the list: a click outside closes it, and
    // it holds the keyboard while the list is open.
    GameObject& blocker = GameObject::create("Dropdown List", &root);
    blocker.addComponent<RectTransform>().stretch();
    auto& shade = blocker.addComponent<Image>();
    shade.color = {0, 0, 0, 40};
    auto& closer = blocker.addComponent<Button>();
    // Equal tints keep the shade from changing colour while it is pressed.
    closer.pressedTint = closer.normalTint;
    // The list's subscriptions are collected in listSubs_, so that hide() can drop them together.
    listSubs_.add(closer.onClick.subscribe([this] { hide(); }));
    blocker.addComponent<DropdownListKeys>().owner = this;

    // Below the dropdown when the whole list fits there; otherwise on the
    // side with more room, scrolled when it is still too long. Room is
    // measured in world terms (the list lives under the canvas root).
    Vec2 corners[4], screen[4];
    rt->worldCorners(corners);
    rootRect->worldCorners(screen);
    // World pixels per canvas unit, kept above zero because the room is divided by it. Distances
    // between corners are divided by k to compare with list sizes, and the gap is multiplied by k
    // to go back to pixels. With k = 2 and the dropdown's bottom 300 pixels above the screen's,
    // below is 300 / 2 - 4 - 8 = 138.
    const float k = std::max(canvas->scaleFactor(), 1e-6f);
    const float w = rt->width();
    const float full = itemHeight * static_cast<float>(options.size()) + 2 * kListPadding;
    const float below = (corners[0].y - screen[0].y) / k - kListGap - kEdgeMargin;
    const float above = (screen[1].y - corners[1].y) / k - kListGap - kEdgeMargin;
    // With rows of 40 and five options, full is 216. If below is 138 and above is 300, the list
    // opens upwards at its full 216; if above is only 100, it stays below at 138 and scrolls. The
    // minimum of one row plus padding applies even where there is less room than that.
    const bool upwards = full > below && above > below;
    const float minimum = std::min(full, itemHeight + 2 * kListPadding);
    const float h = std::max(minimum, std::min(full, upwards ? above : below));

    GameObject& panel = GameObject::create("Options", &blocker);
    auto& prt = panel.addComponent<RectTransform>();
    // The pivot is on the edge that faces the dropdown, so the height grows away from it. The zero
    // position is only a start: setPosition then puts that edge one gap from the dropdown, centred
    // on its width.
    prt.place({0.5f, 0.5f}, {0, 0}, {w, h}, {0.5f, upwards ? 0.0f : 1.0f});
    const float x = (corners[0].x + corners[3].x) * 0.5f;
    prt.setPosition(upwards ? Vec2{x, corners[1].y + kListGap * k}
                            : Vec2{x, corners[0].y - kListGap * k});
    auto& bg = panel.addComponent<Image>();
    bg.color = listColor;
    bg.cornerRadius = 16.0f;

    GameObject& viewport = GameObject::create("Viewport", &panel);
    auto& vrt = viewport.addComponent<RectTransform>();
    vrt.stretch();
    // On a stretched rectangle a negative sizeDelta is an inset: 16 less in each direction, 8 on
    // every side around the centred pivot.
    vrt.sizeDelta = {-2 * kListPadding, -2 * kListPadding};
    viewport.addComponent<RectMask>();
    GameObject& items = GameObject::create("Items", &viewport);
    auto& irt = items.addComponent<RectTransform>();
    // Hung from the top edge of the viewport and as wide as it, the same anchoring that
    // ScrollRect::setOffset enforces. The height must be that of all rows, because the scroll
    // range is computed from it.
    irt.anchorMin = {0, 1};
    irt.anchorMax = {1, 1};
    irt.pivot = {0.5f, 1};
    irt.sizeDelta = {0, itemHeight * static_cast<float>(options.size())};
    // The panel scrolls the options; its presses stay with the list's
    // keyboard instead of taking it.
    auto& scroll = panel.addComponent<ScrollRect>();
    scroll.content = &irt;
    scroll.viewport = &vrt;
    scroll.takesKeyboardFocus = false;
    // One wheel step moves the list by one row.
    scroll.scrollSensitivity = itemHeight;
    listScroll_ = &scroll;

    // Filled in option order, since setHighlighted() uses the position in this list as the
    // option's index.
    itemImages_.clear();
    const float itemW = w - 2 * kListPadding;
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject& item = GameObject::create("Option " + std::to_string(i), &items);
        // Rows are placed downwards from the top left corner: with a height of 40, option 3 sits
        // at y = -120.
        item.addComponent<RectTransform>().place({0, 1}, {0, -itemHeight * static_cast<float>(i)},
                                                 {itemW, itemHeight}, {0, 1});
        auto& img = item.addComponent<Image>();
        img.color = listColor;
        img.cornerRadius = 12.0f;
        itemImages_.emplace_back(&img);
        auto& b = item.addComponent<Button>();
        const int index = static_cast<int>(i);
        // The index is captured by value because the loop moves on. hide() comes last: it drops
        // this very subscription, so nothing captured is used after it.
        listSubs_.add(b.onClick.subscribe([this, index] {
            setValue(index);
            hide();
        }));
        GameObject& label = GameObject::create("Label", &item);
        auto& lrt = label.addComponent<RectTransform>();
        lrt.stretch();
        // Width and shift together leave 24 free on the left and 24 plus half a row height on the
        // right. With rows of 40 that is 24 and 44, and the mark fills the strip between 24 and 44
        // from the right edge, so long option texts and the mark do not share space.
        lrt.sizeDelta = {-48.0f - itemHeight * 0.5f, 0};
        lrt.anchoredPosition = {-itemHeight * 0.25f, 0};
        auto& t = label.addComponent<Text>();
        t.setText(options[i]);
        t.fontSize = itemFontSize;
        t.color = itemTextColor;
        t.alignment = TextAnchor::MiddleLeft;
        if (index == value_) {
            // The chosen option keeps its mark while the highlight moves.
            GameObject& mark = GameObject::create("Chosen", &item);
            mark.addComponent<RectTransform>().place({1, 0.5f}, {-24.0f, 0},
                                                     {itemHeight * 0.5f, itemHeight}, {1, 0.5f});
            auto& m = mark.addComponent<Text>();
            m.setText("\u2713");
            m.fontSize = itemFontSize;
            m.color = itemTextColor;
            m.alignment = TextAnchor::MiddleCenter;
        }
    }
    // Recorded before setHighlighted(), which ignores calls while the list does not count as open.
    // The highlight starts at -1 so that the first call cannot match it and skip the colouring.
    list_ = &blocker;
    highlighted_ = -1;
    setHighlighted(value_);
    // The chosen option in the middle of the view when the list scrolls.
    scroll.setScrollOffset(itemHeight * static_cast<float>(value_) -
                           (scroll.viewHeight() - itemHeight) * 0.5f);
    KeyboardFocus::set(blocker.getComponent<DropdownListKeys>());
}

// The members are cleared before the focus is released, because losing the focus leads to
// DropdownListKeys::onFocusLost, which would call hide() again on a list that still counts as
// open. May be called with no list open, as onDisable() does.
void Dropdown::hide() {
    GameObject* l = list_.get();
    list_.reset();
    listScroll_.reset();
    itemImages_.clear();
    listSubs_.clear();
    if (!l) return;
    KeyboardFocus::release(l->getComponent<DropdownListKeys>());
    l->destroy();
}

// Moves the highlight only; the dropdown's value changes when the option is chosen. Clamping lets
// the key handler pass any index: Up on the first row gives -1, becomes 0 and ends at the
// comparison below.
void Dropdown::setHighlighted(int index) {
    if (!expanded() || options.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == highlighted_) return;
    highlighted_ = index;
    for (std::size_t i = 0; i < itemImages_.size(); ++i)
        if (Image* img = itemImages_[i].get())
            img->color = static_cast<int>(i) == index ? selectedColor : listColor;
    if (ScrollRect* s = listScroll_.get())
        s->scrollToShow(itemHeight * static_cast<float>(index), itemHeight);
}

// Whole rows that fit the view, used as the page step: a view of 130 with rows of 40 gives 3. At
// least 1, so that a page key moves the highlight even in a very low view.
int Dropdown::visibleItems() const {
    const ScrollRect* s = listScroll_.get();
    const float h = s ? s->viewHeight() : 0.0f;
    return std::max(1, static_cast<int>(h / std::max(1.0f, itemHeight)));
}

bool Dropdown::onListKey(const KeyEvent& e) {
    if (!expanded()) return false;
    const int last = static_cast<int>(options.size()) - 1;
    switch (e.key) {
        case Key::Up:
            setHighlighted(highlighted_ - 1);
            break;
        case Key::Down:
            setHighlighted(highlighted_ + 1);
            break;
        case Key::PageUp:
            setHighlighted(highlighted_ - visibleItems());
            break;
        case Key::PageDown:
            setHighlighted(highlighted_ + visibleItems());
            break;
        case Key::Home:
            setHighlighted(0);
            break;
        case Key::End:
            setHighlighted(last);
            break;
        case Key::Enter:
        case Key::Space:
            // A key that is still held from before the list opened must not choose an option at
            // once.
            if (!e.repeat) {
                // The list is closed before the value is set, so handlers of the change run with
                // the list gone and its focus released. The index is copied first because a
                // handler may open the list again and move the highlight.
                const int chosen = highlighted_;
                hide();
                setValue(chosen);
            }
            break;
        case Key::Escape:
            hide();
            break;
        default:
            break;  // the open list is modal: nothing reaches the page behind
    }
    return true;
}

bool DropdownListKeys::onKeyDown(const KeyEvent& e) {
    Dropdown* d = owner.get();
    return d ? d->onListKey(e) : false;
}

void DropdownListKeys::onFocusLost() {
    // The keyboard went elsewhere (a field took it from code): the list closes.
    if (Dropdown* d = owner.get(); d && d->expanded()) d->hide();
}

// ---- InputField -----------------------------------------------------------

InputField* InputField::current() {
    // Null when nothing holds the focus or when the holder is another kind of control.
    return dynamic_cast<InputField*>(KeyboardFocus::current());
}

// One event shared by all fields, created on first use. It sends true when a field starts editing
// and false when it ends.
OwnedEvent<InputField, bool>& InputField::keyboardWanted() {
    static OwnedEvent<InputField, bool> e;
    return e;
}

// Both conditions are needed: the holder may have changed while this field has not yet ended its
// edit, and editing_ is cleared before the closing callbacks run.
bool InputField::focused() const {
    return editing_ && KeyboardFocus::current() == this;
}

void InputField::setText(std::string t) {
    if (characterLimit > 0) t.resize(utf8::advance(t, 0, static_cast<std::size_t>(characterLimit)));
    // The caret goes to the end and the selection is dropped even when the text turns out to be
    // the same and no callback follows.
    caret_ = anchor_ = t.size();
    if (t == text_) return;
    text_ = std::move(t);
    touch();
    refresh();
    onValueChanged(text_);
}

void InputField::focus() {
    if (focused() || !isInteractable()) return;
    KeyboardFocus::set(this);
}

void InputField::endEdit() {
    KeyboardFocus::release(this);
    // Not the holder (taken from code while the component was off): end anyway.
    if (editing_) onFocusLost();
}

bool InputField::takesFocusOnPress() const {
    return isInteractable();
}

void InputField::onFocusGained() {
    // Set before refresh(), which asks focused() to decide whether the placeholder shows. The
    // caret starts at the end of the text; a pointer press moves it afterwards.
    editing_ = true;
    caret_ = anchor_ = text_.size();
    touch();
    keyboardWanted()(true);
    refresh();
}

void InputField::onFocusLost() {
    // endEdit() can arrive here twice, through the release and directly, and this makes onEndEdit
    // fire once per edit. The callback comes last, when the field is no longer editing and its
    // selection is gone.
    if (!editing_) return;
    editing_ = false;
    anchor_ = caret_;
    keyboardWanted()(false);
    refresh();
    onEndEdit(text_);
}

// The anchor stays where the selection began and the caret is the end that moves, so either may
// come first: anchor 7 and caret 3 give {3, 7}. Both are byte offsets.
std::pair<std::size_t, std::size_t> InputField::selection() const {
    return {std::min(anchor_, caret_), std::max(anchor_, caret_)};
}

std::string InputField::selectedText() const {
    const auto [a, b] = selection();
    return text_.substr(a, b - a);
}

void InputField::select(std::size_t anchor, std::size_t caret) {
    anchor_ = utf8::snap(text_, anchor);
    caret_ = utf8::snap(text_, caret);
    touch();
}

void InputField::moveCaret(std::size_t to, bool extend) {
    caret_ = utf8::snap(text_, to);
    if (!extend) anchor_ = caret_;
    touch();
}

// Restarts the blink, so the caret is visible right after every move or edit. The clock is asked
// only when the component is attached, because setText() may be called earlier.
void InputField::touch() {
    lastActivity_ = attached() ? time().unscaledTime() : 0.0;
}

// Every change of the text goes through here: [from, to) becomes add, the
// caret lands after it, and the limit holds.
void InputField::edit(std::size_t from, std::size_t to, std::string_view add, Limit limit) {
    std::string kept = text_.substr(0, from);
    const std::string after = text_.substr(to);
    std::string_view insert = add;
    if (characterLimit > 0) {
        const auto limitCount = static_cast<std::size_t>(characterLimit);
        const std::size_t others = utf8::characterCount(kept) + utf8::characterCount(after);
        const std::size_t room = limitCount > others ? limitCount - others : 0;
        // Counted on the joined text, since an addition can merge with its neighbours: a combining
        // accent typed into a full field adds no character and is accepted, although room is 0.
        // When truncating with a limit of 5 and 3 other characters, room is 2 and "xyz" goes in as
        // "xy". A refusal returns before the text, caret or selection is touched.
        if (utf8::characterCount(kept + std::string(add) + after) > limitCount) {
            if (limit == Limit::RefuseWhole) return;
            insert = add.substr(0, utf8::advance(add, 0, room));
        }
    }
    kept += insert;
    std::size_t at = kept.size();
    kept += after;
    // An insertion ending in a joiner joins the next character: the caret
    // goes past the whole of it.
    if (!utf8::isBoundary(kept, at)) at = utf8::next(kept, utf8::snap(kept, at));
    const bool changed = kept != text_;
    text_ = std::move(kept);
    caret_ = anchor_ = at;
    touch();
    // Typing "a" over a selected "a" still collapses the selection and moves the caret, but
    // reports no change.
    if (!changed) return;
    refresh();
    onValueChanged(text_);
}

void InputField::replaceSelection(std::string_view utf8) {
    const auto [a, b] = selection();
    edit(a, b, utf8, Limit::Truncate);
}

void InputField::onTextInput(const char* utf8) {
    if (!focused() || !utf8) return;
    // Control characters never enter a one-line field.
    const std::string add = utf8::oneLine(utf8, false);
    if (add.empty()) return;
    const auto [a, b] = selection();
    // What the keyboard sends at once (a composed word) goes in whole or not at all.
    edit(a, b, add, Limit::RefuseWhole);
}

void InputField::onBackspace() {
    if (!focused()) return;
    // Goes through the key handler without modifiers, so it deletes the selection or else one
    // character.
    onKeyDown({Key::Backspace});
}

void InputField::onSubmit() {
    endEdit();
}

void InputField::copy() {
    if (hasSelection()) Clipboard::current().setText(selectedText());
}

void InputField::cut() {
    if (!hasSelection()) return;
    // The copy has to come first, as it reads the selection that the next call removes.
    copy();
    replaceSelection({});
}

void InputField::paste() {
    // A pasted line break or tab becomes a space; the rest of the clipboard's
    // control characters and broken bytes stay out.
    const std::string add = utf8::oneLine(Clipboard::current().text(), true);
    if (!add.empty()) replaceSelection(add);
}

// Returns true for keys the field owns, even when they do nothing here. The letter keys act only
// with Ctrl but are always consumed: the letter itself arrives through onTextInput(), and the page
// behind must not react to the key as well.
bool InputField::onKeyDown(const KeyEvent& e) {
    if (!focused()) return false;
    const std::size_t end = text_.size();
    const auto [a, b] = selection();
    switch (e.key) {
        case Key::Left:
            // Without Shift, a selection collapses to its near end instead of moving on by a
            // character: for 3 to 7, Left goes to 3 and Right to 7.
            if (hasSelection() && !e.shift)
                moveCaret(a, false);
            else
                moveCaret(e.ctrl ? utf8::wordStart(text_, caret_) : utf8::previous(text_, caret_),
                          e.shift);
            return true;
        case Key::Right:
            if (hasSelection() && !e.shift)
                moveCaret(b, false);
            else
                moveCaret(e.ctrl ? utf8::wordEnd(text_, caret_) : utf8::next(text_, caret_),
                          e.shift);
            return true;
        case Key::Home:
            moveCaret(0, e.shift);
            return true;
        case Key::End:
            moveCaret(end, e.shift);
            return true;
        case Key::Backspace:
            if (hasSelection())
                edit(a, b, {}, Limit::Truncate);
            else if (caret_ > 0)
                edit(e.ctrl ? utf8::wordStart(text_, caret_) : utf8::previous(text_, caret_),
                     caret_, {}, Limit::Truncate);
            return true;
        case Key::Delete:
            if (hasSelection())
                edit(a, b, {}, Limit::Truncate);
            else if (caret_ < end)
                edit(caret_, e.ctrl ? utf8::wordEnd(text_, caret_) : utf8::next(text_, caret_), {},
                     Limit::Truncate);
            return true;
        case Key::A:
            if (e.ctrl) selectAll();
            return true;
        case Key::C:
            if (e.ctrl) copy();
            return true;
        case Key::X:
            if (e.ctrl) cut();
            return true;
        case Key::V:
            if (e.ctrl) paste();
            return true;
        case Key::Enter:
            if (!e.repeat) onSubmit();
            return true;
        case Key::Escape:
            // Escape leaves the field but keeps what was typed; nothing is restored.
            if (!e.repeat) endEdit();
            return true;
        case Key::Space:
            return true;  // arrives as typed text
        default:
            return false;  // Tab, Up, Down and the rest are the page's
    }
}

// ---- InputField: pointer --------------------------------------------------

RectTransform* InputField::labelRect() const {
    Text* t = textComponent.get();
    return t ? t->gameObject().getComponent<RectTransform>() : nullptr;
}

float InputField::xOf(std::size_t position) const {
    Text* t = textComponent.get();
    if (!t || position == 0) return 0.0f;
    return t->widthOf(std::string_view(text_).substr(0, std::min(position, text_.size())));
}

// Where the label's own alignment puts a text that fits; a longer one starts
// at the left edge and scrolls.
float InputField::textOrigin() const {
    Text* t = textComponent.get();
    RectTransform* trt = labelRect();
    if (!t || !trt) return 0.0f;
    const float room = trt->width();
    // The alignment value is read as row * 3 + column, with column 0 left, 1 centre and 2 right.
    // The remembered value is preferred because placeLabel() switches the label itself to the left
    // column while the text overflows. With a room of 200 and a text 80 wide, the origin is 60
    // when centred and 120 when on the right.
    const int column = (textAlignment_ ? *textAlignment_ : static_cast<int>(t->alignment)) % 3;
    if (column == 0 || xOf(text_.size()) > room) return 0.0f;
    // The label aligns what it draws, which leaves out trailing spaces.
    const float w = t->preferredSize().x;
    return column == 1 ? (room - w) * 0.5f : room - w;
}

float InputField::caretX() const {
    return textOrigin() + xOf(caret_);
}

std::size_t InputField::positionAt(Vec2 screenPoint) const {
    RectTransform* trt = labelRect();
    if (!trt || text_.empty()) return 0;
    const Vec2 local = trt->worldToLocal(screenPoint);
    // Distance from the start of the text, in the label's units. Scrolling needs no term of its
    // own: placeLabel() moves the label, and worldToLocal() already accounts for that.
    const float x = local.x - trt->localRect().x - textOrigin();
    // Widths grow with the prefix: the last edge left of x, then the nearer
    // of it and the next.
    std::vector<std::size_t> edges{0};
    for (std::size_t i = 0; i < text_.size();) edges.push_back(i = utf8::next(text_, i));
    std::size_t lo = 0, hi = edges.size() - 1;
    while (lo < hi) {
        // Rounded up so that lo = mid always advances; rounding down would loop for ever once hi
        // is lo + 1.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (xOf(edges[mid]) <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    // With edges at 0, 10 and 22, x = 17 stops at 10 and then moves on to 22, which is nearer by 5
    // to 7. A tie stays on the left edge.
    if (lo + 1 < edges.size() && xOf(edges[lo + 1]) - x < x - xOf(edges[lo])) ++lo;
    return edges[lo];
}

void InputField::onPointerDown(PointerEvent& e) {
    Selectable::onPointerDown(e);
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // Gaining the focus puts the caret at the end, so the position under the pointer has to be
    // applied after it.
    focus();
    if (!focused()) return;
    const std::size_t at = positionAt(e.position);
    dragByWord_ = false;
    if (e.clickCount >= 3) {
        selectAll();
    } else if (e.clickCount == 2) {
        dragWord_ = utf8::wordAt(text_, at);
        dragByWord_ = true;
        select(dragWord_.first, dragWord_.second);
    } else {
        setCaretPosition(at);
    }
}

void InputField::onBeginDrag(PointerEvent& e) {
    onDrag(e);
}

// A plain drag moves the caret and keeps the anchor from the press. After a double press the word
// stays selected whichever way the pointer goes: in "one two three" with 4 to 7 pressed, dragging
// into the first word selects from 7 back to 0, and dragging into the last selects 4 to 13.
void InputField::onDrag(PointerEvent& e) {
    if (!focused()) return;
    const std::size_t at = positionAt(e.position);
    if (!dragByWord_) {
        moveCaret(at, true);
        return;
    }
    // After a double press the selection grows by whole words.
    if (at < dragWord_.first)
        select(dragWord_.second, utf8::wordAt(text_, at).first);
    else
        select(dragWord_.first, std::max(dragWord_.second, utf8::wordAt(text_, at).second));
}

void InputField::onEndDrag(PointerEvent&) {}

// ---- InputField: drawing --------------------------------------------------

bool InputField::caretShown() const {
    if (!focused() || hasSelection()) return false;
    const double since = time().unscaledTime() - lastActivity_;
    // Visible for the first 55 percent of each period, counted from the last activity. A selection
    // hides the caret altogether.
    return std::fmod(std::max(0.0, since), kBlinkPeriod) < kBlinkPeriod * 0.55;
}

void InputField::onDisable() {
    Selectable::onDisable();
    endEdit();
}

void InputField::refresh() {
    // What was typed is shown as typed, never read as markup.
    if (Text* t = textComponent.get()) t->setText(text_);
    if (GameObject* p = placeholder.get()) p->setActive(text_.empty() && !focused());
}

void InputField::update() {
    Selectable::update();
    // Checked again each frame, because focused() can change without a call to refresh().
    if (GameObject* p = placeholder.get()) {
        const bool show = text_.empty() && !focused();
        if (p->activeSelf() != show) p->setActive(show);
    }
    placeLabel();
}

// While editing a text wider than its label, the label moves left inside
// its parent so the caret stays in view (the parent's mask hides the rest);
// a text that fits, or a field not being edited, shows from its start.
void InputField::placeLabel() {
    Text* t = textComponent.get();
    RectTransform* trt = labelRect();
    GameObject* c = caret.get();
    if (!t || !trt) {
        if (c && c->activeSelf()) c->setActive(false);
        return;
    }
    // Alignment and x are remembered once, before this method starts to change them; read again
    // later, they would already include the overflow alignment and the scroll.
    if (!textAlignment_) textAlignment_ = static_cast<int>(t->alignment);
    if (!labelX_) labelX_ = trt->anchoredPosition.x;
    t->wrap = false;
    auto* crt = c ? c->getComponent<RectTransform>() : nullptr;
    const float caretW = crt ? crt->width() : 0.0f;
    const float room = trt->width();
    const float textW = xOf(text_.size());
    const bool overflow = textW > room;
    const int row = *textAlignment_ / 3;
    // An overflowing text is aligned left in its own row, so a value of 4 becomes 3, and gets its
    // own alignment back once it fits.
    t->alignment = static_cast<TextAnchor>(overflow ? row * 3 : *textAlignment_);
    if (focused() && overflow) {
        const float x = xOf(caret_);
        // Scrolls only as far as the caret needs. With a room of 100 and a caret 2 wide, a caret
        // at 130 gives a scroll of 32; moving it back to 20 then gives 20.
        if (x - scroll_ > room - caretW) scroll_ = x - room + caretW;
        if (x - scroll_ < 0.0f) scroll_ = x;
        // No empty room after the end once the text has scrolled.
        scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, textW + caretW - room));
    } else {
        scroll_ = 0.0f;
    }
    trt->anchoredPosition.x = *labelX_ - scroll_;
    const float origin = textOrigin();

    if (c) {
        const bool show = caretShown();
        if (c->activeSelf() != show) c->setActive(show);
        if (show && crt) {
            crt->anchorMin = crt->anchorMax = {0, 0.5f};
            crt->pivot = {0, 0.5f};
            // There is no scroll term here, so the position holds for a caret that is a child of
            // the label and moves with it.
            crt->anchoredPosition = {origin + xOf(caret_), 0};
        }
    }

    // The selection, behind the label.
    const bool selecting = focused() && hasSelection();
    RectTransform* hrt = selectionHighlight.get();
    // Created on the first selection and kept for later ones. It takes the label's sibling index,
    // which moves the label behind it in the order and so draws the label on top. It is no raycast
    // target, so presses pass through it.
    if (!hrt && selecting) {
        if (GameObject* parent = t->gameObject().parent()) {
            GameObject& h = GameObject::create("Selection", parent);
            h.setSiblingIndex(t->gameObject().siblingIndex());
            hrt = &h.addComponent<RectTransform>();
            auto& img = h.addComponent<Image>();
            img.raycastTarget = false;
            img.color = selectionColor;
            selectionHighlight = hrt;
        }
    }
    if (!hrt) return;
    GameObject& h = hrt->gameObject();
    if (h.activeSelf() != selecting) h.setActive(selecting);
    if (!selecting) return;
    const auto [a, b] = selection();
    const float x0 = origin + xOf(a), x1 = origin + xOf(b);
    const Rect r = trt->localRect();
    const float height = crt ? crt->height() : std::min(r.h, t->fontSize * 1.2f);
    hrt->anchorMin = hrt->anchorMax = {0.5f, 0.5f};
    hrt->pivot = {0, 0.5f};
    hrt->sizeDelta = {x1 - x0, height};
    // The highlight lies in the label's parent, so its left middle point is converted through
    // world space, which brings in the label's scroll. The anchors and pivot must be set before,
    // as the position is worked out from them.
    hrt->setPosition(trt->localToWorld().apply({r.x + x0, r.y + r.h * 0.5f}));
}

// ---- ScrollRect -----------------------------------------------------------

RectTransform* ScrollRect::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().getComponent<RectTransform>();
}

float ScrollRect::scrollRange() const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return 0.0f;
    return std::max(0.0f, c->height() - v->height());
}

// The content hangs from the top of the viewport; its anchored y is how far
// it has been scrolled down.
float ScrollRect::offset() const {
    RectTransform* c = content.get();
    return c ? c->anchoredPosition.y : 0.0f;
}

// The anchors and pivot are forced on each call because the anchored y equals the scroll distance
// only with them. Content of 500 in a view of 200 has a range of 300, and a y of 400 ends at 300.
void ScrollRect::setOffset(float y) {
    RectTransform* c = content.get();
    if (!c) return;
    c->anchorMin = {0, 1};
    c->anchorMax = {1, 1};
    c->pivot = {0.5f, 1};
    c->anchoredPosition.x = 0;
    c->anchoredPosition.y = std::clamp(y, 0.0f, scrollRange());
    const float v = verticalNormalizedPosition();
    if (v != lastNotified_) {
        // Stored before the callback, so a handler that scrolls again compares with the new value.
        lastNotified_ = v;
        onValueChanged(v);
    }
}

// 1 is the top and 0 the bottom: 75 of a range of 300 gives 0.75. Content that fits counts as
// being at the top.
float ScrollRect::verticalNormalizedPosition() const {
    const float range = scrollRange();
    if (range <= 0.0f) return 1.0f;
    return std::clamp(1.0f - offset() / range, 0.0f, 1.0f);
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
    setOffset((1.0f - std::clamp(v, 0.0f, 1.0f)) * scrollRange());
}

float ScrollRect::unitsPerPixel() const {
    RectTransform* v = view();
    if (!v) return 1.0f;
    const Affine m = v->localToWorld();
    // The length of the view's y axis in world pixels, which a rotation does not change. At a
    // scale of 2, one pixel is half a unit.
    const float s = std::sqrt(m.c * m.c + m.d * m.d);
    return s > 0 ? 1.0f / s : 1.0f;
}

void ScrollRect::onPointerDown(PointerEvent&) {
    velocity_ = 0;
}

float ScrollRect::viewHeight() const {
    RectTransform* v = view();
    return v ? v->height() : 0.0f;
}

void ScrollRect::scrollToShow(float top, float height) {
    const float view = viewHeight();
    float y = offset();
    // Content already in view is not moved. In a view of 200 at offset 0, a row from 240 to 280
    // scrolls to 80. The top is checked last, so something taller than the view shows its
    // beginning.
    if (top + height > y + view) y = top + height - view;
    if (top < y) y = top;
    velocity_ = 0;
    setOffset(y);
}

bool ScrollRect::onKeyDown(const KeyEvent& e) {
    // With nothing to scroll the key is left for others. Below, y may leave the range, since
    // setOffset() clamps it.
    if (scrollRange() <= 0.0f) return false;
    float y = offset();
    switch (e.key) {
        case Key::Up:
            y -= scrollSensitivity;
            break;
        case Key::Down:
            y += scrollSensitivity;
            break;
        case Key::PageUp:
            y -= viewHeight();
            break;
        case Key::PageDown:
            y += viewHeight();
            break;
        case Key::Home:
            y = 0;
            break;
        case Key::End:
            y = scrollRange();
            break;
        default:
            return false;
    }
    velocity_ = 0;
    setOffset(y);
    return true;
}

void ScrollRect::onBeginDrag(PointerEvent&) {
    dragging_ = true;
    velocity_ = 0;
    dragMoved_ = 0;
}

void ScrollRect::onDrag(PointerEvent& e) {
    // y grows upwards, so dragging up scrolls further down and the content follows the finger.
    const float dy = e.delta.y * unitsPerPixel();
    setOffset(offset() + dy);
    // Summed because several moves can arrive within one frame; lateUpdate() turns the sum into a
    // speed.
    dragMoved_ += dy;
}

void ScrollRect::onEndDrag(PointerEvent&) {
    dragging_ = false;
}

// Hidden mid-drag it gets no end of the drag; hidden mid-fling it must not
// pick the motion up again when shown.
void ScrollRect::onDisable() {
    KeyboardFocus::release(this);
    dragging_ = false;
    velocity_ = 0;
    dragMoved_ = 0;
}

void ScrollRect::onScroll(PointerEvent& e) {
    velocity_ = 0;
    // The wheel is positive away from the user, which scrolls back towards the top.
    setOffset(offset() - e.scrollDelta * scrollSensitivity);
}

void ScrollRect::lateUpdate() {
    const float dt = static_cast<float>(time().unscaledDeltaTime());
    // The speed below is divided by dt, so a frame without time is skipped and keeps the movement
    // collected so far.
    if (dt <= 0.0f) return;
    if (dragging_) {
        // Follow the finger's recent speed so a release keeps it going.
        const float v = dragMoved_ / dt;
        // Blends towards the latest speed, by a sixth in a frame of 1/60 second and fully from 0.1
        // second on. A finger held still brings the speed down, so a release after a pause does
        // not fling.
        velocity_ = lerp(velocity_, v, std::min(1.0f, dt * 10.0f));
        dragMoved_ = 0;
        return;
    }
    if (!inertia || std::abs(velocity_) < 1.0f) {
        velocity_ = 0;
        setOffset(offset());  // stays in range when the content shrinks
        return;
    }
    const float before = offset();
    setOffset(before + velocity_ * dt);
    // The rate is the share of speed left after one second, whatever the frame rate: with 0.1, a
    // speed of 1000 falls to 100 in a second.
    velocity_ *= std::pow(decelerationRate, dt);
    if (offset() == before) velocity_ = 0;  // hit an end
}

}  // namespace engine
