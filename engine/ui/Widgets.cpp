#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// ---- Dropdown -------------------------------------------------------------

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

void Dropdown::clearOptions() {
    options.clear();
    value_ = 0;
    refreshShownValue();
}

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

void Dropdown::onDisable() {
    Selectable::onDisable();
    hide();
}

std::vector<Button*> Dropdown::optionButtons() const {
    std::vector<Button*> out;
    if (GameObject* l = list_.get())
        for (Button* b : l->getComponentsInChildren<Button>())
            if (b->gameObject().name().rfind("Option", 0) == 0) out.push_back(b);
    return out;
}

void Dropdown::show() {
    if (expanded() || options.empty()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    GameObject& root = gameObject().root();
    if (!rt || !root.getComponent<Canvas>()) {
        Log::warning("Dropdown " + name() + " is not under a canvas; its list cannot open");
        return;
    }
    // A full-canvas blocker under the list: a click outside closes it.
    GameObject& blocker = GameObject::create("Dropdown List", &root);
    blocker.addComponent<RectTransform>().stretch();
    auto& shade = blocker.addComponent<Image>();
    shade.color = {0, 0, 0, 40};
    auto& closer = blocker.addComponent<Button>();
    closer.pressedTint = closer.normalTint;
    listSubs_.add(closer.onClick.subscribe([this] { hide(); }));

    const float w = rt->width();
    const float h = itemHeight * static_cast<float>(options.size()) + 16.0f;
    GameObject& panel = GameObject::create("Options", &blocker);
    auto& prt = panel.addComponent<RectTransform>();
    prt.place({0.5f, 0.5f}, {0, 0}, {w, h}, {0.5f, 1.0f});
    // Just below the dropdown, in world terms (the list lives under the canvas
    // root); above it when there is no room below.
    Vec2 corners[4];
    rt->worldCorners(corners);
    const float k = root.getComponent<Canvas>()->scaleFactor();
    const float x = (corners[0].x + corners[3].x) * 0.5f;
    if (corners[0].y - 4.0f - h * k >= 0.0f) {
        prt.setPosition({x, corners[0].y - 4.0f});
    } else {
        prt.pivot = {0.5f, 0.0f};
        prt.setPosition({x, corners[1].y + 4.0f});
    }
    auto& bg = panel.addComponent<Image>();
    bg.color = listColor;
    bg.cornerRadius = 16.0f;
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject& item = GameObject::create("Option " + std::to_string(i), &panel);
        item.addComponent<RectTransform>().place({0, 1}, {8, -8.0f - itemHeight * i},
                                                 {w - 16.0f, itemHeight}, {0, 1});
        auto& img = item.addComponent<Image>();
        img.color = static_cast<int>(i) == value_ ? selectedColor : listColor;
        img.cornerRadius = 12.0f;
        auto& b = item.addComponent<Button>();
        const int index = static_cast<int>(i);
        listSubs_.add(b.onClick.subscribe([this, index] {
            setValue(index);
            hide();
        }));
        GameObject& label = GameObject::create("Label", &item);
        auto& lrt = label.addComponent<RectTransform>();
        lrt.stretch();
        lrt.sizeDelta = {-48.0f, 0};
        auto& t = label.addComponent<Text>();
        t.setText(options[i]);
        t.fontSize = itemFontSize;
        t.color = itemTextColor;
        t.alignment = TextAnchor::MiddleLeft;
    }
    list_ = &blocker;
}

void Dropdown::hide() {
    listSubs_.clear();
    if (GameObject* l = list_.get()) l->destroy();
    list_.reset();
}

// ---- InputField -----------------------------------------------------------

namespace {
Ref<InputField>& focusedField() {
    static Ref<InputField> f;
    return f;
}

std::size_t utf8Count(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

InputField* InputField::current() {
    return focusedField().get();
}

OwnedEvent<InputField, bool>& InputField::keyboardWanted() {
    static OwnedEvent<InputField, bool> e;
    return e;
}

bool InputField::focused() const {
    return focusedField().get() == this;
}

void InputField::setText(std::string t) {
    if (characterLimit > 0) {
        // Cut at a character boundary.
        std::size_t count = 0, i = 0;
        for (; i < t.size(); ++i) {
            if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
                if (count == static_cast<std::size_t>(characterLimit)) break;
                ++count;
            }
        }
        t.resize(i);
    }
    if (t == text_) return;
    text_ = std::move(t);
    refresh();
    onValueChanged(text_);
}

void InputField::focus() {
    if (focused() || !isInteractable()) return;
    if (InputField* other = current()) other->endEdit();
    focusedField() = this;
    keyboardWanted()(true);
    refresh();
}

void InputField::endEdit() {
    if (!focused()) return;
    focusedField().reset();
    keyboardWanted()(false);
    refresh();
    onEndEdit(text_);
}

void InputField::onPointerClick(PointerEvent&) {
    if (isActiveAndEnabled()) focus();
}

void InputField::onTextInput(const char* utf8) {
    if (!focused()) return;
    std::string add = utf8;
    // Control characters never enter a one-line field.
    std::erase_if(add, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (add.empty()) return;
    if (characterLimit > 0 &&
        utf8Count(text_) + utf8Count(add) > static_cast<std::size_t>(characterLimit))
        return;
    setText(text_ + add);
}

void InputField::onBackspace() {
    if (!focused() || text_.empty()) return;
    std::string t = text_;
    std::size_t i = t.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
    t.resize(i);
    setText(std::move(t));
}

void InputField::onSubmit() {
    endEdit();
}
void InputField::onFocusLost() {
    endEdit();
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
    if (GameObject* p = placeholder.get()) {
        const bool show = text_.empty() && !focused();
        if (p->activeSelf() != show) p->setActive(show);
    }
    keepEndInView();
    GameObject* c = caret.get();
    if (!c) return;
    const bool blinkOn = std::fmod(time().unscaledTime(), 1.0) < 0.55;
    const bool show = focused() && blinkOn;
    if (c->activeSelf() != show) c->setActive(show);
    if (!show) return;
    Text* t = textComponent.get();
    auto* crt = c->getComponent<RectTransform>();
    auto* trt = t ? t->gameObject().getComponent<RectTransform>() : nullptr;
    if (!t || !crt || !trt) return;
    const float w = text_.empty() ? 0.0f : t->preferredSize().x;
    crt->anchorMin = crt->anchorMax = {0, 0.5f};
    crt->pivot = {0, 0.5f};
    // Past the end of the text, or at the right edge once the text fills it.
    crt->anchoredPosition = {std::max(0.0f, std::min(w + 4.0f, trt->width() - crt->width())), 0};
}

// While editing a text wider than its label, the label is aligned to the right
// so the end being typed stays in view (the field's mask hides the start);
// otherwise it keeps its own alignment and shows the start.
void InputField::keepEndInView() {
    Text* t = textComponent.get();
    if (!t) return;
    if (!textAlignment_) textAlignment_ = static_cast<int>(t->alignment);
    auto* trt = t->gameObject().getComponent<RectTransform>();
    const bool overflow = focused() && !text_.empty() && trt && t->preferredSize().x > trt->width();
    const int row = *textAlignment_ / 3;
    t->alignment = static_cast<TextAnchor>(overflow ? row * 3 + 2 : *textAlignment_);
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
        lastNotified_ = v;
        onValueChanged(v);
    }
}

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
    const float s = std::sqrt(m.c * m.c + m.d * m.d);
    return s > 0 ? 1.0f / s : 1.0f;
}

void ScrollRect::onPointerDown(PointerEvent&) {
    velocity_ = 0;
}

void ScrollRect::onBeginDrag(PointerEvent&) {
    dragging_ = true;
    velocity_ = 0;
    dragMoved_ = 0;
}

void ScrollRect::onDrag(PointerEvent& e) {
    const float dy = e.delta.y * unitsPerPixel();
    setOffset(offset() + dy);
    dragMoved_ += dy;
}

void ScrollRect::onEndDrag(PointerEvent&) {
    dragging_ = false;
}

// Hidden mid-drag it gets no end of the drag; hidden mid-fling it must not
// pick the motion up again when shown.
void ScrollRect::onDisable() {
    dragging_ = false;
    velocity_ = 0;
    dragMoved_ = 0;
}

void ScrollRect::onScroll(PointerEvent& e) {
    velocity_ = 0;
    setOffset(offset() - e.scrollDelta * scrollSensitivity);
}

void ScrollRect::lateUpdate() {
    const float dt = static_cast<float>(time().unscaledDeltaTime());
    if (dt <= 0.0f) return;
    if (dragging_) {
        // Follow the finger's recent speed so a release keeps it going.
        const float v = dragMoved_ / dt;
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
    velocity_ *= std::pow(decelerationRate, dt);
    if (offset() == before) velocity_ = 0;  // hit an end
}

}  // namespace engine
