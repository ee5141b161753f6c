#include "scenes/MoveList.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalize.h"
#include "rules/match/Match.h"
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
    const auto chars = [](std::string_view s) {
        return static_cast<float>(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    return listText(record, chars, static_cast<float>(kLineChars));
}

std::string MoveList::listText(const GameRecord& record,
                               const std::function<float(std::string_view)>& width, float room) {
    // No-break spaces: the text's layout drops ordinary ones at a line's
    // start, and black's reply would stand flush left under white's turn.
    const std::string nbsp = "\u00a0";
    const std::string indent = nbsp + nbsp + nbsp + nbsp;
    // Deeper than any turn's first line, so that the rest of a chain never
    // reads as the next turn.
    const std::string goesOn = indent + nbsp + nbsp;
    std::string out;
    for (std::size_t t = 0; t < record.turns.size(); ++t) {
        // The turn's path cut between its steps: the start and first step,
        // then each further step's point (its '-' stays with the line before).
        const std::string turn = writeTurn(record.turns[t]);
        std::vector<std::string> pieces;
        for (std::size_t from = 0, dash = turn.find('-'); from < turn.size();) {
            const std::size_t next =
                dash == std::string::npos ? std::string::npos : turn.find('-', dash + 1);
            const std::size_t end = next == std::string::npos ? turn.size() : next;
            pieces.push_back(turn.substr(from, end - from));
            from = end + 1;
            dash = next;
        }
        std::string line = (t % 2 == 0 ? std::to_string(t / 2 + 1) + ". " : indent) + pieces[0];
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            // Room for the step, and for the '-' that ends the line when
            // more steps follow.
            const std::string longer = line + "-" + pieces[k];
            const bool last = k + 1 == pieces.size();
            if (width(last ? longer : longer + "-") <= room) {
                line = longer;
                continue;
            }
            out += line + "-\n";
            line = goesOn + pieces[k];
        }
        out += line + "\n";
    }
    if (record.finished()) out += writeResult(record.result) + "\n";
    if (!out.empty()) out.pop_back();
    return out;
}

std::string MoveList::textFor(const GameRecord& record) const {
    const Text* t = text.get();
    if (!t) return listText(record);
    const RectTransform* rt = t->gameObject().getComponent<RectTransform>();
    const float wide = rt && rt->width() > 0 ? rt->width() : kSideW - 2 * kMargin - 2 * kPadding;
    // Drawn at another screen's scale the font's pixel size is rounded and
    // a line may take a little more room than measured here.
    return listText(
        record, [t](std::string_view s) { return t->widthOf(s); }, wide * 0.95f);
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
    t->setText(textFor(r->record()));
    RectTransform* content = s ? s->content.get() : nullptr;
    if (!content) return;
    const float width = content->width() > 0 ? content->width() - 2 * kPadding
                                             : kSideW - 2 * kMargin - 2 * kPadding;
    // Lines as they are drawn: at the screen's scale, the font's pixel size
    // rounded, in reference units again.
    const Canvas* canvas = t->gameObject().getComponentInParent<Canvas>();
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    Text probe;
    probe.fontSize = std::round(t->fontSize * scale);
    probe.bold = t->bold;
    probe.setText("x");
    const float one = probe.preferredSize(0).y / scale;
    probe.setText("x\nx");
    // Without a font the rough measure counts no line breaks: a line's
    // height stands for its skip.
    const float skip = std::max(probe.preferredSize(0).y / scale - one, one);
    probe.setText(t->text());
    const float all = probe.preferredSize(width * scale).y / scale;
    const auto breaks = static_cast<float>(std::count(t->text().begin(), t->text().end(), '\n'));
    const float lines = std::max(breaks + 1, std::round((all - one) / skip) + 1);
    // The newest line in sight, and the top one whole under the title: once
    // the list outgrows its view it rests with the view's top on the edge
    // between two lines (a padding's worth above would show the foot of
    // the line before).
    const float view = s->viewHeight();
    const float textHeight = kPadding * 2 + (lines - 1) * skip + one;
    float offset = 0;
    if (textHeight > view) {
        const float first = std::max(1.0f, std::ceil(lines - 1 - (view - one) / skip - 0.001f));
        offset = kPadding + first * skip;
    }
    content->sizeDelta.y = std::max(textHeight, offset + view);
    s->stopMovement();
    s->setScrollOffset(offset);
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
    const bool person = matchBoard(*this).nonHumanPlayer != player;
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
