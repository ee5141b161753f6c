#include "scenes/MoveList.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalize.h"
#include "rules/board/Board4.h"
#include "rules/record/GameRecorder.h"
#include "scenes/FitText.h"
#include "scenes/UiKit.h"

using namespace engine;

namespace {

// The strips beside the board (see GameScene.cpp): the board is 1350 wide.
constexpr float kSideW = (1920.0f - 1350.0f) / 2;
constexpr float kMargin = 12.0f;
constexpr float kPanelH = 540.0f - 2 * kMargin;
constexpr float kTitleH = 64.0f;
constexpr float kTextSize = 32.0f;
constexpr float kPadding = 12.0f;
// Beside the name plate (600 wide, centred) in the strip along the board's
// edge (135 high), on the player's left: the other side holds the hint.
constexpr float kStripH = (1080.0f - 810.0f) / 2;
constexpr float kNameW = 600.0f, kGap = 16.0f;
constexpr float kToggleW = 320.0f, kToggleH = 96.0f;

using uikit::box;

}  // namespace

std::string MoveList::listText(const GameRecord& record) {
    // No-break spaces: the text's layout drops ordinary ones at a line's
    // start, and black's reply would stand flush left under white's turn.
    const std::string indent = "\u00a0\u00a0\u00a0\u00a0";
    constexpr std::size_t kIndentChars = 4;
    std::string out;
    for (std::size_t t = 0; t < record.turns.size(); ++t) {
        std::string line = t % 2 == 0 ? std::to_string(t / 2 + 1) + ". " : indent;
        const std::size_t start = t % 2 == 0 ? line.size() : kIndentChars;
        const std::string turn = writeTurn(record.turns[t]);
        // Broken after a step's letters, before its '-', so that each line
        // but the last ends a step.
        std::size_t from = 0;
        while (from < turn.size()) {
            std::size_t end = turn.size();
            if (start + turn.size() - from > kLineChars) {
                const std::size_t room = kLineChars > start ? kLineChars - start : 1;
                const std::size_t cut = turn.rfind('-', from + room);
                end = cut != std::string::npos && cut > from + 2 ? cut : turn.find('-', from + 3);
                if (end == std::string::npos) end = turn.size();
            }
            if (from > 0) line = indent;
            line += turn.substr(from, end - from);
            out += line + "\n";
            from = end;
        }
    }
    if (record.finished()) out += writeResult(record.result) + "\n";
    if (!out.empty()) out.pop_back();
    return out;
}

bool MoveList::isOpen() const {
    const GameObject* p = panel.get();
    return p && p->activeSelf();
}

void MoveList::setOpen(bool open) {
    if (GameObject* p = panel.get()) {
        if (p->activeSelf() == open) return;
        p->setActive(open);
    }
    if (open) refresh();
}

void MoveList::refresh() {
    const GameRecorder* r = recorder.get();
    Text* t = text.get();
    ScrollRect* s = scroll.get();
    if (!r || !t) return;
    t->setText(listText(r->record()));
    RectTransform* content = s ? s->content.get() : nullptr;
    if (!content) return;
    const float width = content->width() > 0 ? content->width() - 2 * kPadding
                                             : kSideW - 2 * kMargin - 2 * kPadding;
    // Drawn at another screen's scale the font's pixel size is rounded, and
    // the lines take a little more room than measured here.
    const float height = t->preferredSize(width).y * 1.06f + 2 * kPadding;
    content->sizeDelta.y = height;
    // The newest line in sight; older ones are a drag away.
    s->stopMovement();
    s->setScrollOffset(s->scrollRange());
}

void MoveList::onCloned(const CloneMap& map) {
    recorder = map.remap(recorder);
    panel = map.remap(panel);
    toggle = map.remap(toggle);
    scroll = map.remap(scroll);
    text = map.remap(text);
}

void MoveList::onEnable() {
    if (GameRecorder* r = recorder.get())
        subs_.add(r->onRecordChanged.subscribe([this] {
            if (isOpen()) refresh();
        }));
    if (Button* b = toggle.get()) subs_.add(b->onClick.subscribe([this] { setOpen(!isOpen()); }));
    if (isOpen()) refresh();
}

void MoveList::update() {
    Button* b = toggle.get();
    if (!b) return;
    const bool person = Board4::getInstance().nonHumanPlayer != player;
    if (b->gameObject().activeSelf() != person) b->gameObject().setActive(person);
    if (!person && isOpen()) setOpen(false);
}

void MoveList::onDisable() {
    subs_.clear();
}

MoveList& addMoveList(GameObject& stage, int player, GameRecorder& recorder,
                      const MoveListStyle& style) {
    const bool black = player == 2;
    const float turn = black ? 180.0f : 0.0f;
    GameObject& root = GameObject::create(black ? "Black moves" : "White moves", &stage);
    root.addComponent<RectTransform>().stretch();
    // Woken once its parts are there: it binds to them as it is enabled.
    root.setActive(false);
    auto& list = root.addComponent<MoveList>();
    list.recorder = &recorder;
    list.player = player;

    // The toggle stands in the strip along the player's edge of the board,
    // the panel in the empty half of the player's side strip: white's is the
    // left one, its controls in the lower half; black's the right one, its
    // controls in the upper.
    const float toggleX =
        black ? 960.0f + kNameW / 2 + kGap : 960.0f - kNameW / 2 - kGap - kToggleW;
    const float toggleY = black ? (kStripH - kToggleH) / 2 : 1080.0f - (kStripH + kToggleH) / 2;
    GameObject& t = box("Moves toggle", root, toggleX, toggleY, kToggleW, kToggleH, turn);
    uikit::panel(t, style.control, 28).shaded = true;
    auto& button = t.addComponent<Button>();
    button.pressedTint = {190, 190, 190, 255};
    Text& cap = uikit::caption(t, MoveListTexts::open, style.caption, 32);
    cap.gameObject().addComponent<TextLocalize>();
    auto& fit = cap.gameObject().addComponent<FitText>();
    fit.largest = 32;
    list.toggle = &button;

    GameObject& p = box(black ? "Black move list" : "White move list", root,
                        black ? 1920.0f - kSideW + kMargin : kMargin,
                        black ? 540.0f + kMargin : kMargin, kSideW - 2 * kMargin, kPanelH, turn);
    uikit::panel(p, style.surface, 24).raycastTarget = true;
    list.panel = &p;
    Text& title =
        uikit::label("Title", p, kPadding, 0, kSideW - 2 * kMargin - 2 * kPadding, kTitleH,
                     MoveListTexts::title, 32, style.text, true, TextAnchor::MiddleCenter);
    title.gameObject().addComponent<TextLocalize>();
    title.gameObject().addComponent<FitText>().largest = 32;

    GameObject& view =
        box("View", p, 0, kTitleH, kSideW - 2 * kMargin, kPanelH - kTitleH - kMargin);
    auto& viewImg = view.addComponent<Image>();
    viewImg.color = style.surface;
    viewImg.raycastTarget = true;  // drags and the wheel anywhere in the list
    view.addComponent<RectMask>();
    GameObject& content = GameObject::create("Content", &view);
    auto& crt = content.addComponent<RectTransform>();
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 0};
    auto& scroll = view.addComponent<ScrollRect>();
    scroll.content = &crt;
    scroll.takesKeyboardFocus = false;
    list.scroll = &scroll;

    GameObject& lines = GameObject::create("Lines", &content);
    auto& lrt = lines.addComponent<RectTransform>();
    lrt.stretch();
    lrt.sizeDelta = {-2 * kPadding, -2 * kPadding};
    auto& text = lines.addComponent<Text>();
    text.fontSize = kTextSize;
    text.color = style.text;
    text.alignment = TextAnchor::UpperLeft;
    text.wrap = true;
    list.text = &text;
    p.setActive(false);
    root.setActive(true);
    return list;
}
