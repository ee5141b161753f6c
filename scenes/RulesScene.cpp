// "Rules": the rules in illustrated slides, drawn with the wooden board and
// its pawns.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board_view/BoardLayout.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "rules/board/Board.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "scenes/RulesPager.h"
#include "screens/LinkToSection.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

// The window of the slides, in reference units, and the slides' own scale:
// a slide is authored at kSlideW x kSlideH and shown kScale times larger.
// The section steps of LinkToSection are in the slides' units, so the
// capture section, 440 of them from its start to the next section's, sets
// the height of a slide.
constexpr float kWindowX = 80, kWindowY = 288, kWindowW = 1760;
constexpr float kScale = 1.4f;
constexpr float kSlideW = kWindowW / kScale;
constexpr float kSlideH = 440;
const std::vector<float> kSlideTops = {0, 540, 1080, 1620, 2160, 2600, 3140, 3680, 4220};

constexpr const char* kWhite = "simplewood_pawn_maple";
constexpr const char* kBlack = "simplewood_pawn_ebony";

// ---- board diagrams ---------------------------------------------------------

struct Diagram {
    GameObject* board = nullptr;
    float cell = 0;  // one point spacing, in the slide's units
};

Diagram diagram(GameObject& slide, float x, float y, float w) {
    GameObject& o = uikit::element("Board", slide, x, y, w,
                                   w * BoardLayout::kViewHeight / BoardLayout::kViewWidth);
    auto& img = o.addComponent<Image>();
    img.sprite = "simplewood_board";
    img.raycastTarget = false;
    return {&o, w * BoardLayout::kSpacing / BoardLayout::kViewWidth};
}

GameObject& onPoint(const Diagram& d, const std::string& name, const std::string& sprite, int col,
                    int row, float fraction, float alpha = 1.0f) {
    GameObject& o = GameObject::create(name, d.board);
    auto& rt = o.addComponent<RectTransform>();
    BoardLayout::placePoint(rt, col, row);
    rt.sizeDelta = {-(1 - fraction) * d.cell, -(1 - fraction) * d.cell};
    auto& img = o.addComponent<Image>();
    img.sprite = sprite;
    img.raycastTarget = false;
    img.color = {255, 255, 255, static_cast<std::uint8_t>(std::lround(alpha * 255))};
    return o;
}

void pawn(const Diagram& d, int col, int row, bool white, float alpha = 1.0f) {
    onPoint(d, white ? "White pawn" : "Black pawn", white ? kWhite : kBlack, col, row, 0.86f,
            alpha);
}

// A pawn that the move captures: shown faded under a red mark.
void taken(const Diagram& d, int col, int row, bool white = false) {
    pawn(d, col, row, white, 0.8f);
    onPoint(d, "Taken", "rule_taken", col, row, 0.96f);
}

void ring(const Diagram& d, int col, int row) {
    onPoint(d, "Ring", "rule_ring", col, row, 1.0f);
}

// An arrow from one point to a neighbour; a forbidden one is red and struck out.
void arrow(const Diagram& d, int c1, int r1, int c2, int r2, bool allowed = true) {
    GameObject& o = GameObject::create(allowed ? "Arrow" : "Forbidden arrow", d.board);
    auto& rt = o.addComponent<RectTransform>();
    const Vec2 a = BoardLayout::pointAnchor(c1, r1), b = BoardLayout::pointAnchor(c2, r2);
    rt.anchorMin = rt.anchorMax = (a + b) * 0.5f;
    const float dx = static_cast<float>(c2 - c1), dy = static_cast<float>(r1 - r2);  // y up
    const float length = std::sqrt(dx * dx + dy * dy) * d.cell;
    rt.sizeDelta = {length * 0.8f, d.cell * 0.5f};
    rt.localRotation = std::atan2(dy, dx) * 180.0f / 3.14159265f;
    auto& img = o.addComponent<Image>();
    img.sprite = allowed ? "rule_arrow" : "rule_arrow_no";
    img.raycastTarget = false;
}

// ---- slides -----------------------------------------------------------------

GameObject& slide(GameObject& strip, int index) {
    return uikit::element("Slide " + std::to_string(index + 1), strip, 0, kSlideTops[index],
                          kSlideW, kSlideH);
}

// The usual slide: a board on the left, a heading and a text on the right.
constexpr float kBoardX = 24, kBoardY = 40, kBoardW = 600;
constexpr float kTextX = 664, kTextW = kSlideW - kTextX - 24;

void words(GameObject& s, const std::string& titleKey, const std::string& textKey) {
    const uikit::Palette& p = uikit::palette();
    menukit::text("Heading", s, kTextX, 24, kTextW, 56, titleKey, 34, p.accent, true);
    menukit::text("Text", s, kTextX, 92, kTextW, kSlideH - 100, textKey, 24, p.text, false,
                  TextAnchor::UpperLeft);
}

void opening(const Diagram& d) {
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (const auto cell = Board::INITIAL_POSITION[r][c]; cell != 0)
                pawn(d, c, r, cell == Board::PAWN_IS_WHITE);
}

void welcomeSlide(GameObject& strip) {
    GameObject& s = slide(strip, 0);
    opening(diagram(s, kBoardX, kBoardY, kBoardW));
    words(s, "RULES_WELCOME_TITLE", "RULES_WELCOME_TEXT");
}

void boardSlide(GameObject& strip) {
    GameObject& s = slide(strip, 1);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    // The points where diagonals meet.
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if ((c + r) % 2 == 0) ring(d, c, r);
    words(s, "RULES_BOARD_TITLE", "RULES_BOARD_TEXT");
}

void startSlide(GameObject& strip) {
    GameObject& s = slide(strip, 2);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    opening(d);
    ring(d, 4, 2);  // the empty centre
    words(s, "RULES_START_TITLE", "RULES_START_TEXT");
}

void movesSlide(GameObject& strip) {
    GameObject& s = slide(strip, 3);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    // A point with diagonals has eight directions, the one beside it four.
    pawn(d, 2, 2, true);
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr)
            if (dc || dr) arrow(d, 2, 2, 2 + dc, 2 + dr);
    pawn(d, 6, 1, true);
    arrow(d, 6, 1, 5, 1);
    arrow(d, 6, 1, 7, 1);
    arrow(d, 6, 1, 6, 0);
    arrow(d, 6, 1, 6, 2);
    pawn(d, 8, 4, false);
    pawn(d, 0, 0, false);
    words(s, "RULES_MOVE_TITLE", "RULES_MOVE_TEXT");
}

void captureSlide(GameObject& strip) {
    const uikit::Palette& p = uikit::palette();
    GameObject& s = slide(strip, 4);
    constexpr float w = 500, gap = (kSlideW - 2 * w) / 3;
    // Approach: white moves up to the black line, which goes as far as the gap.
    const Diagram a = diagram(s, gap, 8, w);
    pawn(a, 2, 2, true);
    arrow(a, 2, 2, 3, 2);
    taken(a, 4, 2);
    taken(a, 5, 2);
    taken(a, 6, 2);
    pawn(a, 8, 2, false);
    menukit::text("Approach", s, gap, 8 + w * 0.6f + 12, w, kSlideH - w * 0.6f - 20,
                  "RULES_APPROACH_TEXT", 24, p.text, false, TextAnchor::UpperLeft);
    // Withdrawal: white moves away from the black line behind it.
    const Diagram b = diagram(s, 2 * gap + w, 8, w);
    pawn(b, 4, 2, true);
    arrow(b, 4, 2, 3, 2);
    taken(b, 5, 2);
    taken(b, 6, 2);
    pawn(b, 8, 2, false);
    menukit::text("Withdrawal", s, 2 * gap + w, 8 + w * 0.6f + 12, w, kSlideH - w * 0.6f - 20,
                  "RULES_WITHDRAWAL_TEXT", 24, p.text, false, TextAnchor::UpperLeft);
}

void chainSlide(GameObject& strip) {
    GameObject& s = slide(strip, 5);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    // Right by approach, then up by approach.
    pawn(d, 1, 2, true);
    arrow(d, 1, 2, 2, 2);
    taken(d, 3, 2);
    arrow(d, 2, 2, 2, 1);
    taken(d, 2, 0);
    pawn(d, 5, 3, false);
    pawn(d, 6, 1, false);
    words(s, "RULES_CHAIN_TITLE", "RULES_CHAIN_TEXT");
}

void limitsSlide(GameObject& strip) {
    GameObject& s = slide(strip, 6);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    // The pawn came from (2, 2) to (3, 2), capturing.
    pawn(d, 2, 2, true, 0.35f);
    pawn(d, 3, 2, true);
    arrow(d, 3, 2, 4, 2, false);  // the same direction again
    arrow(d, 3, 2, 2, 2, false);  // back to the point it left
    arrow(d, 3, 2, 3, 1);
    taken(d, 3, 0);
    pawn(d, 6, 2, false);
    words(s, "RULES_LIMITS_TITLE", "RULES_LIMITS_TEXT");
}

void choiceSlide(GameObject& strip) {
    GameObject& s = slide(strip, 7);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    // Moving right from (4, 2): away from (3, 2) and towards (6, 2).
    pawn(d, 4, 2, true);
    arrow(d, 4, 2, 5, 2);
    for (int c : {2, 3, 6, 7}) {
        pawn(d, c, 2, false);
        ring(d, c, 2);
    }
    words(s, "RULES_CHOICE_TITLE", "RULES_CHOICE_TEXT");
}

void velaSlide(GameObject& strip) {
    GameObject& s = slide(strip, 8);
    const Diagram d = diagram(s, kBoardX, kBoardY, kBoardW);
    pawn(d, 2, 2, true);
    arrow(d, 2, 2, 3, 2);
    taken(d, 4, 2);
    pawn(d, 5, 2, false);
    pawn(d, 6, 2, false);
    words(s, "RULES_SERIES_TITLE", "RULES_SERIES_TEXT");
}

}  // namespace

void buildRulesScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    const menukit::SceneRoot root = menukit::sceneRoot(LoadScene::SCENE_RULES);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();

    GameObject& page = menukit::page("Slides", screens, true);
    const auto back = menukit::callHome(page);
    menukit::titleBar(page, "RULES_TITLE", back);
    auto& pager = page.addComponent<RulesPager>();
    const Ref<RulesPager> nav(&pager);

    // The slides' window, and the strip of slides in it.
    GameObject& window =
        uikit::element("Window", page, kWindowX, kWindowY, kWindowW, kSlideH * kScale);
    uikit::panel(window, p.panel, 28).raycastTarget = false;
    window.addComponent<RectMask>();
    pager.window = &window.addComponent<CanvasGroup>();
    GameObject& holder = GameObject::create("Scaled", &window);
    auto& hrt = holder.addComponent<RectTransform>();
    hrt.place({0, 1}, {0, 0}, {kSlideW, kSlideH}, {0, 1});
    hrt.localScale = {kScale, kScale};
    GameObject& strip = GameObject::create("Strip", &holder);
    auto& srt = strip.addComponent<RectTransform>();
    srt.place({0, 1}, {0, 0}, {kSlideW, kSlideTops.back() + kSlideH}, {0, 1});
    pager.strip = &srt;
    pager.sections = &strip.addComponent<LinkToSection>();
    pager.slideTops = kSlideTops;
    pager.slideSection = {-1,
                          RulesPager::Presentation,
                          RulesPager::Presentation,
                          RulesPager::Moves,
                          RulesPager::Capture,
                          RulesPager::MultipleCapture,
                          RulesPager::MultipleCapture,
                          RulesPager::Capture,
                          -1};
    welcomeSlide(strip);
    boardSlide(strip);
    startSlide(strip);
    movesSlide(strip);
    captureSlide(strip);
    chainSlide(strip);
    limitsSlide(strip);
    choiceSlide(strip);
    velaSlide(strip);

    // The sections, above the window.
    const char* tabKeys[] = {"RULES_TAB_PRESENTATION", "RULES_TAB_MOVES", "RULES_TAB_CAPTURE",
                             "RULES_TAB_MULTIPLE"};
    constexpr float tabGap = 24, tabW = (kWindowW - 3 * tabGap) / 4;
    for (int k = 0; k < RulesPager::kSections; ++k) {
        const auto section = static_cast<RulesPager::Section>(k);
        Button& b = menukit::button(tabKeys[k], page, kWindowX + k * (tabW + tabGap), 168, tabW,
                                    tabKeys[k], false, [nav, section] {
                                        if (RulesPager* r = nav.get()) r->GoToSection(section);
                                    });
        b.gameObject().getComponent<RectTransform>()->sizeDelta.y = uikit::kControlHeight;
        pager.sectionButtons.emplace_back(&b);
    }

    // Previous, the slide's number, Next.
    pager.previous = &menukit::button(
        "Previous", page, 160, 936, 440, "PREVIOUS", false,
        [nav] {
            if (RulesPager* r = nav.get()) r->Previous();
        },
        menukit::Press::Silent);
    pager.pageNumber = &uikit::label("Page number", page, 760, 936, 400, 112, "", 36, p.mutedText,
                                     false, TextAnchor::MiddleCenter);
    pager.next = &menukit::button(
        "Next", page, 1320, 936, 440, "NEXT", true,
        [nav] {
            if (RulesPager* r = nav.get()) r->Next();
        },
        menukit::Press::Silent);

    // Escape steps back through the slides shown, then leaves.
    page.getComponent<UIScreen>()->backOnEscape = false;
    page.addComponent<EscapeAction>().action = [nav, back] {
        RulesPager* r = nav.get();
        if (!r || !r->Back()) back();
    };

    menukit::loadingPage(canvas, screens);
}
