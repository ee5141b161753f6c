// "GameViewer": a saved game played back on its theme's board.
#include "scenes/GameViewer.h"

#include <algorithm>
#include <utility>

#include "board_view/ComboFX.h"
#include "board_view/GameDescriptor.h"
#include "board_view/Spot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/TextMarkup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "rules/board/Board4.h"
#include "rules/record/Notation.h"
#include "scenes/FitText.h"
#include "scenes/GameScene.h"
#include "scenes/GamesScene.h"
#include "scenes/MenuKit.h"
#include "scenes/UiKit.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

// Holds the single selection behind ViewerSelection's static functions. As a function-local static
// it is built on the first call, and it is empty until set() and again after clear().
std::optional<ViewerSelection>& selection() {
    static std::optional<ViewerSelection> s;
    return s;
}

// "{0}" and "{1}" of a localized text replaced.
std::string filled(const char* key, const std::string& a, const std::string& b = "") {
    std::string s = TextLocalization::Get(key);
    // Both marks are three characters long, hence the 3 in replace. Each is replaced once, at its
    // first place; a mark the text lacks is skipped. With `b` left out, a "{1}" in the text is
    // removed.
    for (auto [mark, value] : {std::pair<const char*, const std::string*>{"{0}", &a}, {"{1}", &b}})
        if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, 3, *value);
    return s;
}

// Writes the colour as "#RRGGBBAA" for the markup's color tag, high half of each byte first: 236
// is 14 * 16 + 12 and gives "EC".
std::string hex(Color c) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    for (std::uint8_t v : {c.r, c.g, c.b, c.a}) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

// refreshTexts works out a row's place in the list from these, so the rows built by
// buildViewerScene have to use the same height and gap. The row at index 3 starts at 12 + 3 * (64
// + 8) = 228.
constexpr float kRowH = 64;
constexpr float kRowGap = 8;
constexpr float kListPad = 12;

}  // namespace

void ViewerSelection::set(ViewerSelection s) {
    selection() = std::move(s);
}
// The reference is to the holder itself, so what it shows changes with the next set() or clear().
const std::optional<ViewerSelection>& ViewerSelection::current() {
    return selection();
}
void ViewerSelection::clear() {
    selection().reset();
}

// Replays the whole game before changing anything: when that fails, the viewer keeps what it had.
// The board and texts are not touched here; start() shows the first position.
bool GameViewer::load(const GameFile& game) {
    Parsed<GameReplay> replay = replayGame(game.game);
    if (!replay) {
        Log::error("game viewer: the game does not replay: " + replay.error().text());
        return false;
    }
    // refreshTexts reads the turns from game_ and the step numbers from replay_, so the two have
    // to be replaced together.
    game_ = game;
    replay_ = std::move(replay.value());
    position_ = 0;
    playing_ = false;
    trailsDirty_ = true;
    return true;
}

// A position counts the steps already played, so the latest one is replay_.steps[position_ - 1].
// Values past the end become the end. Playback goes on if it was running; the controls pause it
// themselves.
void GameViewer::goTo(std::size_t position) {
    position_ = std::min(position, steps());
    Log::info("game viewer: step " + std::to_string(position_) + " of " + std::to_string(steps()));
    show();
}

void GameViewer::stepBack() {
    // position_ is unsigned: without the check, 0 - 1 would wrap to a huge number and goTo would
    // clamp it to the end of the game.
    if (position_ > 0) goTo(position_ - 1);
}

void GameViewer::stepForward() {
    if (position_ < steps()) goTo(position_ + 1);
}

// Clearing elapsed_ gives the first step a full pace of waiting, whatever was left over from an
// earlier run. With no steps it returns early and the buttons stay as they are.
void GameViewer::play() {
    if (steps() == 0) return;
    if (position_ >= steps()) goTo(0);
    playing_ = true;
    elapsed_ = 0;
    refreshTexts();
}

void GameViewer::pause() {
    playing_ = false;
    refreshTexts();
}

void GameViewer::togglePlay() {
    playing_ ? pause() : play();
}

// Zero and negative paces are ignored but the toggles are still brought in line with pace_. The
// exact comparison works for values taken from kPaces; any other pace leaves every toggle off.
// Setting them without notifying keeps this from calling itself through onValueChanged.
void GameViewer::setPace(float seconds) {
    if (seconds > 0) pace_ = seconds;
    for (std::size_t i = 0; i < paceChoices.size() && i < std::size(kPaces); ++i)
        if (Toggle* t = paceChoices[i].get()) t->setIsOnWithoutNotify(kPaces[i] == pace_);
}

void GameViewer::start() {
    // The board has to be copied before the first goTo, since show() overwrites it. onDisable
    // gives this copy back.
    if (!saved_) {
        before_ = Board4::getInstance().state();
        saved_ = true;
    }
    // openAt was set while the scene was built; goTo limits it to the game's length. setPace then
    // marks the toggle of the current pace.
    goTo(openAt);
    setPace(pace_);
}

void GameViewer::update() {
    if (!playing_) return;
    // Time beyond a step is carried over, so the average pace holds on slow frames. At a pace of
    // 0.5, a frame of 1.2 seconds plays two steps and leaves 0.2 for the next frame.
    elapsed_ += time().deltaTime();
    while (playing_ && elapsed_ >= pace_) {
        elapsed_ -= pace_;
        stepForward();
        // pause() clears playing_, which also ends the loop, so leftover time cannot run on past
        // the last step.
        if (position_ >= steps()) pause();
    }
}

void GameViewer::lateUpdate() {
    // However many steps one update has played, the trails are redrawn once, for the position
    // reached last.
    if (trailsDirty_) drawTrails();
}

void GameViewer::onDisable() {
    // The board is the game's: it goes back as it was, without an event.
    if (saved_) static_cast<BoardState&>(Board4::getInstance()) = before_;
    // With the flag cleared, another disable does not write the old state over a board that may be
    // in use again.
    saved_ = false;
    playing_ = false;
}

// Puts the replayed position on the main board by assigning its state directly, so no move is
// played. The trails follow in lateUpdate.
void GameViewer::show() {
    BoardState& board = Board4::getInstance();
    // Has to be read before the assignment below, which replaces the board's whole state, this
    // field included.
    const int nonHuman = board.nonHumanPlayer;
    board = replay_.at(position_);
    // Nobody plays here; the points draw every pawn the same way.
    board.nonHumanPlayer = nonHuman;
    trailsDirty_ = true;
    refreshTexts();
}

// Starts from an empty container each time and draws the current turn again up to position_, so
// going back and jumping work the same way as going forward.
void GameViewer::drawTrails() {
    trailsDirty_ = false;
    bool cleared = false;
    for (const auto& row : points)
        for (const Ref<ComboFX>& p : row)
            if (ComboFX* fx = p.get(); fx && !cleared) {
                fx->clearFX(0);  // clears the one container all points share
                cleared = true;
            }
    // At the opening there is no latest step to look up; clearing was all that was needed.
    if (position_ == 0) return;
    // The trails of the current turn's steps up to this one, as the game
    // draws them while the turn is played.
    const ReplayedStep& now = replay_.steps[position_ - 1];
    // Goes back to the first step of the turn. At position 7 the latest step is steps[6]; if its
    // index in the turn is 2, the loop runs over steps 4, 5 and 6.
    for (std::size_t i = position_ - 1 - now.index; i < position_; ++i) {
        const Step& s = replay_.steps[i].step;
        ComboFX* fx = points[s.fromRow][s.fromCol].get();
        if (!fx) continue;
        // The trail belongs to the point the pawn left and is turned towards the point it went to.
        // Its number counts from 1 within the turn, hence index + 1.
        const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
        fx->onPawnMovedPositionRotation(s.fromCol, s.fromRow, Board::computeAngle(d),
                                        static_cast<int>(replay_.steps[i].index + 1));
    }
}

void GameViewer::refreshTexts() {
    if (Text* t = stepText.get())
        t->setText(position_ == 0
                       ? TextLocalization::Get("VIEWER_OPENING")
                       : filled("VIEWER_STEP", std::to_string(position_), std::to_string(steps())));
    if (GameObject* o = playButton.get()) o->setActive(!playing_);
    if (GameObject* o = pauseButton.get()) o->setActive(playing_);

    // The current turn, and the steps played in it.
    const bool started = position_ > 0;
    const std::size_t turn = started ? replay_.steps[position_ - 1].turn : 0;
    const std::size_t done = started ? replay_.steps[position_ - 1].index + 1 : 0;
    const uikit::Palette& p = uikit::palette();
    const std::string accent = hex(p.accent), muted = hex(p.mutedText);
    const auto& turns = game_.game.turns;
    for (std::size_t t = 0; t < turnRows.size() && t < turns.size(); ++t) {
        Text* row = turnRows[t].get();
        if (!row) continue;
        const bool current = started && t == turn;
        const bool ahead = !started || t > turn;
        std::string text = "<b>" + std::to_string(t / 2 + 1) + ".</b> ";
        const std::vector<Step>& ss = turns[t].steps;
        for (std::size_t i = 0; i < ss.size(); ++i) {
            Turn one;
            one.steps = {ss[i]};
            std::string piece = writeTurn(one);
            if (i > 0) piece = piece.substr(piece.find('-'));  // the step's target only
            piece = escapeMarkup(piece);
            if (current && i + 1 == done)
                text += "<b><color=" + accent + ">" + piece + "</color></b>";
            else if (ahead || (current && i >= done))
                text += "<color=" + muted + ">" + piece + "</color>";
            else
                text += piece;
        }
        row->setRichText(text);
        if (t < turnMarks.size())
            if (GameObject* m = turnMarks[t].get()) m->setActive(current);
    }
    if (ScrollRect* list = moveList.get(); list && started) {
        // The list's height as its layout will make it: the viewer opens at
        // its step before the layout has run once, and a list still without
        // height would not scroll.
        if (RectTransform* content = list->content.get(); content && !turnRows.empty()) {
            const auto rows = static_cast<float>(turnRows.size());
            content->sizeDelta.y =
                std::max(content->sizeDelta.y, 2 * kListPad + rows * kRowH + (rows - 1) * kRowGap);
        }
        list->scrollToShow(kListPad + static_cast<float>(turn) * (kRowH + kRowGap), kRowH);
    }
}

// ---------------------------------------------------------------------------

namespace {

// The theme the game was played on; one this build does not have is shown
// on the first.
std::string viewerTheme(const GameViewer& viewer, const ViewerSelection* chosen) {
    std::string theme = chosen ? chosen->game.theme : std::string(kGameThemes[0]);
    if (std::find(kGameThemes.begin(), kGameThemes.end(), theme) == kGameThemes.end()) {
        Log::warning("game viewer: no theme \"" + theme + "\", shown on " +
                     std::string(kGameThemes[0]));
        theme = std::string(kGameThemes[0]);
    }
    if (chosen)
        Log::info("game viewer: " + chosen->file.filename().string() + ", " +
                  std::to_string(viewer.steps()) + " steps, theme " + theme);
    return theme;
}

// The board on the left, as the game scene draws it, a little smaller, on
// the stage that holds everything of the page.
GameObject& viewerBoard(GameObject& page, GameViewer& viewer, const ThemeBoard& board) {
    GameObject& stage = GameObject::create("Stage", &page);
    stage.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {1920, 1080});
    board.board->gameObject().setParent(&stage);
    board.board->place({0, 1}, {40 + 550, -(140 + 330)}, {1100, 660});
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (Spot* s = board.spots[r][c])
                viewer.points[r][c] = s->gameObject().getComponent<ComboFX>();
    // Nothing is played here: a cover keeps touches off the points.
    GameObject& cover = uikit::element("Board cover", stage, 40, 140, 1100, 660);
    auto& coverImg = cover.addComponent<Image>();
    coverImg.color = {0, 0, 0, 0};
    coverImg.raycastTarget = true;
    return stage;
}

// Above the board: back to the saved games, and the step shown.
void viewerHeader(GameObject& stage, GameObject& page, GameViewer& viewer) {
    const uikit::Palette& p = uikit::palette();
    const auto back = menukit::leaving([] { LoadScene::instance().callScene(kGamesScene); });
    menukit::button("Back", stage, 40, 24, 280, "BACK", false, back, menukit::Press::Back);
    page.getComponent<UIScreen>()->backOnEscape = false;
    page.addComponent<EscapeAction>().action = back;
    GameObject& stepPlate = uikit::element("Step plate", stage, 360, 24, 780, 96);
    uikit::panel(stepPlate, p.panel, 24).raycastTarget = false;
    Text& step = uikit::label("Step", stepPlate, 24, 0, 732, 96, "", 36, p.text, true,
                              TextAnchor::MiddleCenter);
    viewer.stepText = &step;
}

// The controls under the board: to the start, a step back, a step forward,
// to the end, and play or pause in one place.
void stepControls(GameObject& stage, GameViewer& viewer, bool shown) {
    GameObject& controls = uikit::element("Controls", stage, 40, 830, 1100, 96);
    const Ref<GameViewer> v(&viewer);
    auto act = [v](void (GameViewer::*f)()) {
        return [v, f] {
            if (GameViewer* g = v.get()) {
                g->pause();
                (g->*f)();
            }
        };
    };
    // Widths by what the longest of the three languages needs at the
    // smallest size, with room on each side.
    constexpr float kGap = 20;
    constexpr float kStartW = 250, kBackW = 220, kForwardW = 212, kEndW = 160, kPlayW = 178;
    float x = 0;
    const auto next = [&x](float w) { return std::exchange(x, x + w + kGap); };
    menukit::button("Start", controls, next(kStartW), 0, kStartW, "VIEWER_START", false,
                    act(&GameViewer::toStart));
    menukit::button("Step back", controls, next(kBackW), 0, kBackW, "VIEWER_STEP_BACK", false,
                    act(&GameViewer::stepBack));
    menukit::button("Step forward", controls, next(kForwardW), 0, kForwardW, "VIEWER_STEP_FORWARD",
                    false, act(&GameViewer::stepForward));
    menukit::button("End", controls, next(kEndW), 0, kEndW, "VIEWER_END", false,
                    act(&GameViewer::toEnd));
    const float playX = next(kPlayW);
    Button& playB = menukit::button("Play", controls, playX, 0, kPlayW, "VIEWER_PLAY", true, [v] {
        if (GameViewer* g = v.get()) g->play();
    });
    Button& pauseB =
        menukit::button("Pause", controls, playX, 0, kPlayW, "VIEWER_PAUSE", true, [v] {
            if (GameViewer* g = v.get()) g->pause();
        });
    viewer.playButton = &playB.gameObject();
    viewer.pauseButton = &pauseB.gameObject();
    for (Button* b : controls.getComponentsInChildren<Button>(true)) {
        b->interactable = shown;
        // A long word takes a smaller font rather than two lines.
        for (Text* t : b->gameObject().getComponentsInChildren<Text>(true)) {
            t->wrap = false;
            t->gameObject().addComponent<FitText>().largest = t->fontSize;
        }
    }
}

// The pace of the playback, one of three.
void paceRow(GameObject& stage, GameViewer& viewer) {
    const uikit::Palette& p = uikit::palette();
    const Ref<GameViewer> v(&viewer);
    GameObject& paceRow = uikit::element("Pace", stage, 40, 950, 1100, 96);
    GameObject& paceLabel = uikit::element("Pace plate", paceRow, 0, 0, 480, 96);
    uikit::panel(paceLabel, p.panel, 24).raycastTarget = false;
    menukit::text("Label", paceLabel, 24, 0, 432, 96, "VIEWER_PACE", 32, p.text, true);
    auto& group = paceRow.addComponent<ToggleGroup>();
    const char* paceKeys[] = {"PACE_HALF_SECOND", "PACE_ONE_SECOND", "PACE_TWO_SECONDS"};
    const char* paceNames[] = {"Half second", "One second", "Two seconds"};
    for (std::size_t i = 0; i < std::size(GameViewer::kPaces); ++i) {
        Toggle& t = uikit::segment(paceNames[i], paceRow, 504 + static_cast<float>(i) * 200, 0, 184,
                                   paceKeys[i], group);
        for (Text* label : t.gameObject().getComponentsInChildren<Text>(true))
            menukit::localize(*label);
        const float pace = GameViewer::kPaces[i];
        t.onValueChanged
            .subscribe([v, pace](bool on) {
                if (GameViewer* g = v.get(); g && on) g->setPace(pace);
            })
            .release();
        viewer.paceChoices.emplace_back(&t);
    }
}

// One player's line of the card: the pawn and the name.
void playerLine(GameObject& card, int player, const GameFile& game, const Spot* anySpot) {
    const uikit::Palette& p = uikit::palette();
    const GameDescriptor& pawns = GameDescriptor::getInstance();
    const float y = 20 + static_cast<float>(player - 1) * 100;
    GameObject& icon =
        uikit::element(player == 1 ? "White pawn" : "Black pawn", card, 24, y + 8, 72, 72);
    auto& img = icon.addComponent<Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;
    if (pawns.hasBoth())
        img.sprite = player == 1 ? pawns.whiteSprite : pawns.blackSprite;
    else if (anySpot)
        img.sprite = player == 1 ? anySpot->whiteSprite : anySpot->blackSprite;
    // Cut to fit at the smallest size; the font then grows while it fits.
    Text& name = uikit::label(player == 1 ? "White name" : "Black name", card, 112, y, 564, 88, "",
                              32, p.text, true);
    name.wrap = false;
    ComposedText::on(name, [n = player == 1 ? game.whiteName : game.blackName] {
        Text smallest;
        smallest.fontSize = 32;
        smallest.bold = true;
        return oneLine(n, smallest, 564 * 0.94f);
    });
    auto& fit = name.gameObject().addComponent<FitText>();
    fit.largest = 40;
    fit.smallest = 32;
}

// Under the names: the result, the date and the theme; or that there is no
// game to show.
void gameFacts(GameObject& card, const GameFile& game, bool shown) {
    const uikit::Palette& p = uikit::palette();
    if (!shown) {
        menukit::text("Nothing", card, 24, 212, 652, 120, "VIEWER_NOTHING", 36, p.mutedText);
        return;
    }
    resultOn(uikit::label("Result", card, 24, 212, 652, 64, "", 36, p.accent, true), game).wrap =
        false;
    Text& facts = uikit::label("Facts", card, 24, 276, 652, 56, "", 32, p.mutedText);
    facts.wrap = false;
    const Ref<Text> factsRef(&facts);
    ComposedText::on(facts, [factsRef, game] {
        const std::string date = gameDate(game.date) + "  \u00b7  ";
        const Text* t = factsRef.get();
        return date + (t ? oneLine(gameTheme(game.theme), *t, 652 * 0.94f - t->widthOf(date))
                         : gameTheme(game.theme));
    });
}

// One turn of the move list: the mark of the current turn, the colour of
// its player and its steps.
void turnRow(GameObject& content, std::size_t t, GameViewer& viewer) {
    const uikit::Palette& p = uikit::palette();
    const GameFile& game = viewer.game();
    GameObject& row = GameObject::create("Turn " + std::to_string(t + 1), &content);
    row.addComponent<RectTransform>().sizeDelta = {0, kRowH};
    row.addComponent<LayoutElement>().preferredHeight = kRowH;
    GameObject& mark = GameObject::create("Mark", &row);
    mark.addComponent<RectTransform>().stretch();
    uikit::panel(mark, p.control, 16).raycastTarget = false;
    mark.setActive(false);
    // The colour of the turn's player, ringed so black shows on the dark list.
    GameObject& dot = uikit::element("Colour", row, 12, 12, 40, 40);
    uikit::panel(dot, p.mutedText, 20).raycastTarget = false;
    GameObject& inner = uikit::element("Pawn", dot, 4, 4, 32, 32);
    const Color pawn =
        game.game.playerOfTurn(t) == 1 ? Color{236, 232, 220, 255} : Color{28, 24, 22, 255};
    uikit::panel(inner, pawn, 16).raycastTarget = false;
    Text& text = uikit::label("Moves", row, 68, 0, 560, kRowH, "", 32, p.text);
    text.wrap = false;
    // A long chain takes a smaller font rather than losing its last
    // steps (the one shown among them) past the row's end.
    auto& fit = text.gameObject().addComponent<FitText>();
    fit.largest = 32;
    fit.smallest = 18;
    viewer.turnRows.emplace_back(&text);
    viewer.turnMarks.emplace_back(&mark);
}

// The players, the result and the moves on the right.
void gameCard(GameObject& stage, GameViewer& viewer, const ThemeBoard& board, bool shown) {
    GameObject& card = menukit::card("Game", stage, 1180, 24, 700, 1032);
    const GameFile& game = viewer.game();
    for (int player = 1; player <= 2; ++player) playerLine(card, player, game, board.spots[0][0]);
    gameFacts(card, game, shown);
    ScrollRect& list = uikit::scrollList("Moves", card, 24, 348, 652, 660, kRowGap);
    viewer.moveList = &list;
    for (std::size_t t = 0; t < game.game.turns.size(); ++t)
        turnRow(list.content->gameObject(), t, viewer);
}

}  // namespace

void buildViewerScene(SceneBuild& scene) {
    (void)scene;
    const menukit::SceneRoot root = menukit::sceneRoot(kViewerScene);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();
    GameObject& page = menukit::page("Viewer", screens, true);
    auto& viewer = canvas.addComponent<GameViewer>();

    const std::optional<ViewerSelection>& chosen = ViewerSelection::current();
    const bool shown = chosen && viewer.load(chosen->game);
    const ThemeBoard board = buildThemeBoard(page, viewerTheme(viewer, shown ? &*chosen : nullptr));
    GameObject& stage = viewerBoard(page, viewer, board);
    viewerHeader(stage, page, viewer);
    stepControls(stage, viewer, shown);
    paceRow(stage, viewer);
    gameCard(stage, viewer, board, shown);
    if (shown) viewer.openAt = chosen->position;

    menukit::loadingPage(canvas, screens);
}
