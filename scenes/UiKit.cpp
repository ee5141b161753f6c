/*
 * Builds the scenes' controls out of plain objects, rectangles and graphics, coloured from one
 * shared palette. The larger builders stack the smaller ones: element places an object, panel
 * gives it a coloured image, and label or caption adds text. An interactive builder makes its
 * parts first, then adds the control component and points it at them. What comes back is a
 * reference to an object or component already in the scene tree, so callers can go on adjusting
 * it.
 */
#include "scenes/UiKit.h"

using namespace engine;

namespace uikit {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const Palette& palette() {
    static const Palette p;
    return p;
}

GameObject& canvas(const std::string& name, Color background) {
    GameObject& root = GameObject::create(name);
    root.addComponent<RectTransform>().stretch();
    root.addComponent<Canvas>();
    // Made before anything a caller adds, so it is drawn behind the rest; with raycastTarget off
    // it doesn't take the pointer.
    GameObject& bg = GameObject::create("Background", &root);
    bg.addComponent<RectTransform>().stretch();
    auto& img = bg.addComponent<Image>();
    img.color = background;
    img.raycastTarget = false;
    return root;
}

GameObject& element(const std::string& name, GameObject& parent, float x, float y, float w,
                    float h) {
    GameObject& o = GameObject::create(name, &parent);
    // Callers measure y downwards from the parent's top-left corner while the rectangles have y
    // up, hence the minus. Anchor and pivot are both that corner, so a later change of sizeDelta
    // grows the element right and down and leaves x and y as they were.
    o.addComponent<RectTransform>().place({0, 1}, {x, -y}, {w, h}, {0, 1});
    return o;
}

GameObject& box(const std::string& name, GameObject& parent, float x, float y, float w, float h,
                float turn) {
    GameObject& o = GameObject::create(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    // Takes the same top-left coordinates as element but places the centre, so that the turn
    // leaves the box's middle where it was. With x 100, y 40, w 200 and h 80 the centre lies at
    // (200, -80).
    rt.place({0, 1}, {x + w / 2, -(y + h / 2)}, {w, h});
    rt.localRotation = turn;
    return o;
}

// The image keeps its default raycastTarget; callers clear it on parts that are only decoration,
// so that the control beneath gets the pointer.
Image& panel(GameObject& o, Color c, float radius) {
    auto& img = o.addComponent<Image>();
    img.color = c;
    img.cornerRadius = radius;
    return img;
}

Text& label(const std::string& name, GameObject& parent, float x, float y, float w, float h,
            const std::string& text, float size, Color color, bool bold, TextAnchor align) {
    GameObject& o = element(name, parent, x, y, w, h);
    auto& t = o.addComponent<Text>();
    t.setText(text);
    t.fontSize = size;
    t.color = color;
    t.bold = bold;
    t.alignment = align;
    return t;
}

Text& caption(GameObject& parent, const std::string& text, Color color, float size, bool bold) {
    GameObject& o = GameObject::create("Text", &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.stretch();
    // On a stretched rectangle sizeDelta is added to the parent's size: the text is 32 units
    // narrower than its parent, whatever the parent's width, and equally high.
    rt.sizeDelta = {-32, 0};
    auto& t = o.addComponent<Text>();
    t.setText(text);
    t.fontSize = size;
    t.color = color;
    t.bold = bold;
    t.alignment = TextAnchor::MiddleCenter;
    return t;
}

Button& button(const std::string& name, GameObject& parent, float x, float y, float w,
               const std::string& text, bool primary) {
    const Palette& p = palette();
    GameObject& o = element(name, parent, x, y, w, kControlHeight + 16);
    auto& img = panel(o, primary ? p.accent : p.control, 28);
    img.shaded = true;
    auto& b = o.addComponent<Button>();
    b.pressedTint = {190, 190, 190, 255};
    b.disabledTint = {150, 150, 150, 110};
    Text& cap = caption(o, text, primary ? p.onAccent : p.text);
    // The caption is a graphic of its own, apart from the button's panel, so it needs its own
    // dimming when the button can't be used.
    auto& dim = o.addComponent<LabelDimmer>();
    dim.control = &b;
    dim.label = &cap;
    return b;
}

// Sets the tint and leaves the label's colour alone, so the dimming can be undone. Code that
// changes interactable after the frame's update calls this itself, to have the caption match in
// the same frame. Does nothing once the control or the label is gone.
void LabelDimmer::refresh() {
    Selectable* c = control.get();
    Graphic* l = label.get();
    if (!c || !l) return;
    l->tint = c->isInteractable() ? Color{255, 255, 255, 255} : dimmed;
}

Toggle& checkbox(const std::string& name, GameObject& parent, float x, float y, float w,
                 const std::string& text) {
    const Palette& p = palette();
    GameObject& row = element(name, parent, x, y, w, kControlHeight);
    auto& hit = row.addComponent<Image>();
    hit.color = {0, 0, 0, 0};  // invisible, but takes the pointer for the whole row
    GameObject& box = element("Box", row, 0, 0, kControlHeight, kControlHeight);
    auto& boxImg = panel(box, p.control, 20);
    boxImg.raycastTarget = false;
    GameObject& mark = element("Checkmark", box, 8, 8, kControlHeight - 16, kControlHeight - 16);
    auto& markBg = panel(mark, p.accent, 14);
    markBg.raycastTarget = false;
    GameObject& tick = GameObject::create("Tick", &mark);
    tick.addComponent<RectTransform>().stretch();
    auto& tickImg = tick.addComponent<Image>();
    tickImg.sprite = "check";
    tickImg.raycastTarget = false;
    // Starts 28 units right of the square box and takes what is left of the row, so w must exceed
    // kControlHeight + 28.
    label("Label", row, kControlHeight + 28, 0, w - kControlHeight - 28, kControlHeight, text);
    auto& t = row.addComponent<Toggle>();
    t.targetGraphic = &boxImg;
    t.graphic = &mark;
    // Matches a toggle that starts off.
    mark.setActive(false);
    return t;
}

Toggle& segment(const std::string& name, GameObject& parent, float x, float y, float w,
                const std::string& text, ToggleGroup& group) {
    const Palette& p = palette();
    GameObject& o = element(name, parent, x, y, w, kControlHeight);
    auto& bg = panel(o, p.control, 22);
    GameObject& off = GameObject::create("Off", &o);
    off.addComponent<RectTransform>().stretch();
    // Replaces caption's margin of 32 with 12, leaving more room for text in a narrow segment.
    caption(off, text, p.text, 32, false).gameObject().getComponent<RectTransform>()->sizeDelta = {
        -12, 0};
    // Drawn over the plain caption while the segment is on.
    GameObject& on = GameObject::create("On", &o);
    on.addComponent<RectTransform>().stretch();
    auto& onImg = panel(on, p.accent, 22);
    onImg.raycastTarget = false;
    caption(on, text, p.onAccent, 32, false).gameObject().getComponent<RectTransform>()->sizeDelta =
        {-12, 0};
    on.setActive(false);
    auto& t = o.addComponent<Toggle>();
    t.targetGraphic = &bg;
    t.graphic = &on;
    // Joins the group only after its graphics are set.
    t.setGroup(&group);
    return t;
}

Slider& slider(const std::string& name, GameObject& parent, float x, float y, float w) {
    const Palette& p = palette();
    GameObject& o = element(name, parent, x, y, w, kControlHeight);
    auto& hit = o.addComponent<Image>();
    hit.color = {0, 0, 0, 0};
    GameObject& track = GameObject::create("Track", &o);
    auto& trt = track.addComponent<RectTransform>();
    // Both anchors sit at half height and span the full width, so the track is 20 units high and
    // centred in the taller row, which takes the pointer through its invisible image.
    trt.anchorMin = {0, 0.5f};
    trt.anchorMax = {1, 0.5f};
    trt.sizeDelta = {0, 20};
    auto& trackImg = panel(track, p.control, 10);
    trackImg.raycastTarget = false;
    // Under the track so the fill has the track's height.
    GameObject& fill = GameObject::create("Fill", &track);
    auto& frt = fill.addComponent<RectTransform>();
    auto& fillImg = panel(fill, p.accent, 10);
    fillImg.raycastTarget = false;
    // A child of the row, not of the track, and made after it, so it is drawn over both track and
    // fill. The corner radius is half its side, which makes it round.
    GameObject& handle = GameObject::create("Handle", &o);
    auto& hrt = handle.addComponent<RectTransform>();
    hrt.sizeDelta = {kControlHeight - 16, kControlHeight - 16};
    auto& handleImg = panel(handle, p.text, (kControlHeight - 16) / 2);
    handleImg.shaded = true;
    handleImg.raycastTarget = false;
    GameObject& dot = GameObject::create("Dot", &handle);
    dot.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {28, 28});
    auto& dotImg = panel(dot, p.accent, 14);
    dotImg.raycastTarget = false;
    auto& s = o.addComponent<Slider>();
    s.targetGraphic = &handleImg;
    s.fillRect = &frt;
    s.handleRect = &hrt;
    return s;
}

Dropdown& dropdown(const std::string& name, GameObject& parent, float x, float y, float w,
                   const std::vector<std::string>& options) {
    const Palette& p = palette();
    GameObject& o = element(name, parent, x, y, w, kControlHeight);
    panel(o, p.control, 22);
    // With w 500 the caption runs from 32 to 404 and the arrow from 412 to 476, so a long option
    // has its space beside the arrow.
    Text& cap = label("Caption", o, 32, 0, w - 128, kControlHeight, "");
    label("Arrow", o, w - 88, 0, 64, kControlHeight, "\u25BC", 32, p.accent, false,
          TextAnchor::MiddleCenter);
    auto& d = o.addComponent<Dropdown>();
    d.captionText = &cap;
    d.options = options;
    d.listColor = p.control;
    d.itemTextColor = p.text;
    d.selectedColor = {70, 80, 106, 255};
    // Needs captionText and options set first, as it fills the caption from them.
    d.refreshShownValue();
    return d;
}

InputField& inputField(const std::string& name, GameObject& parent, float x, float y, float w,
                       const std::string& placeholder) {
    const Palette& p = palette();
    GameObject& o = element(name, parent, x, y, w, kControlHeight);
    panel(o, p.control, 22);
    // Text longer than the field is clipped at its padding, never drawn over
    // the frame.
    GameObject& area = element("Text Area", o, 32, 0, w - 64, kControlHeight);
    area.addComponent<RectMask>();
    Text& ph = label("Placeholder", area, 0, 0, w - 64, kControlHeight, placeholder, kTextSize,
                     p.mutedText);
    Text& txt = label("Text", area, 0, 0, w - 64, kControlHeight, "");
    // Keeps the entry on one line; the mask on the area cuts off what doesn't fit.
    txt.wrap = false;
    // A child of the text, so it moves with it and is clipped by the same mask. It stays hidden at
    // first.
    GameObject& caret = element("Caret", txt.gameObject(), 0, 20, 4, kControlHeight - 40);
    auto& caretImg = caret.addComponent<Image>();
    caretImg.color = p.accent;
    caretImg.raycastTarget = false;
    caret.setActive(false);
    auto& f = o.addComponent<InputField>();
    f.textComponent = &txt;
    f.placeholder = &ph.gameObject();
    f.caret = &caret;
    f.characterLimit = 24;
    return f;
}

ScrollRect& scrollList(const std::string& name, GameObject& parent, float x, float y, float w,
                       float h, float spacing) {
    const Palette& p = palette();
    GameObject& o = element(name, parent, x, y, w, h);
    panel(o, p.background, 20);
    o.addComponent<RectMask>();
    GameObject& content = GameObject::create("Content", &o);
    auto& crt = content.addComponent<RectTransform>();
    // Anchored along the top edge with the pivot there too, so the content is as wide as the list
    // and grows downwards from its top. Its height starts at zero and is left to the fitter, which
    // follows the rows laid out above.
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 0};
    auto& layout = content.addComponent<VerticalLayoutGroup>();
    layout.spacing = spacing;
    layout.padding = {12, 12, 12, 12};
    content.addComponent<ContentSizeFitter>();
    auto& s = o.addComponent<ScrollRect>();
    s.content = &crt;
    return s;
}

}  // namespace uikit
