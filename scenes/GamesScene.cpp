// "Games": the saved games, newest first.
#include "scenes/GamesScene.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "scenes/FitText.h"
#include "scenes/GameViewer.h"
#include "scenes/MenuKit.h"
#include "scenes/UiKit.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

// Puts the name in place of the first "{0}"; a text without the mark comes back unchanged.
std::string withName(const char* key, const std::string& name) {
    std::string s = TextLocalization::Get(key);
    if (const auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, name);
    return s;
}

constexpr float kRowH = 136;
// What a label may fill: drawn at another scale, a rounded font size may
// take a little more.
constexpr float kFill = 0.94f;

float widthOf(const RectTransform* rt) {
    return rt ? rt->width() * kFill : 0.0f;
}

// "White  –  Black" on one line of `label` at its size: the longer name
// gives way first. Measured once the label starts: for a first scene the
// fonts are loaded only then.
std::string playersOn(const Text& label, const GameFile& game, float width) {
    const std::string sep = "  \u2013  ";
    // No real text reaches a width of 1e9, so this call just replaces control characters and
    // applies the length limit of oneLine.
    const auto plain = [&](const std::string& s) { return oneLine(s, label, 1e9f); };
    const std::string w = plain(game.whiteName), b = plain(game.blackName);
    if (label.widthOf(w + sep + b) <= width) return w + sep + b;
    const float room = width - label.widthOf(sep), half = room / 2;
    const float ww = label.widthOf(w), bw = label.widthOf(b);
    // A name that fits in half the room keeps its width and the other gets the rest. With 900 to
    // share, widths of 800 and 200 get 700 and 200; widths of 600 and 500 get 450 each.
    const float wRoom = bw <= half ? room - bw : ww <= half ? ww : half;
    const float bRoom = ww <= half ? room - ww : bw <= half ? bw : half;
    return oneLine(w, label, wRoom) + sep + oneLine(b, label, bRoom);
}

}  // namespace

std::filesystem::path savedGamesFolder() {
    return StorageFolders::dataDir() / "games";
}

// Turns a stored time such as "2024-01-31T23:30:00Z" into local time without the seconds:
// "2024-02-01 00:30" one hour east of UTC. Text of another form, or a time that cannot be
// converted, comes back as it is.
std::string gameDate(const std::string& utc) {
    std::tm t{};
    char z = 0;
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, &z) != 7 ||
        z != 'Z')
        return utc;
    // std::tm counts years from 1900 and months from 0.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the fields as UTC, where mktime would take them as local time and shift the
    // result.
    const std::time_t when = ::timegm(&t);
    std::tm local{};
    if (when == static_cast<std::time_t>(-1) || !::localtime_r(&when, &local)) return utc;
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &local);
    return out;
}

// Each sentence holds at most one name, which resultOn relies on when it shares out the width.
std::string gameResult(const GameFile& game) {
    const GameResult& r = game.game.result;
    const auto name = [&](int player) { return player == 1 ? game.whiteName : game.blackName; };
    switch (r.reason) {
        case EndReason::None:
            return TextLocalization::Get("GAME_UNFINISHED");
        case EndReason::Won:
            // A win without a valid winner is shown as a draw, so no wrong name appears.
            if (r.winner == 1 || r.winner == 2) return withName("GAME_WINS", name(r.winner));
            return TextLocalization::Get("GAME_DRAW");
        case EndReason::GaveUp:
            // This sentence and the next name the player who lost, not the winner.
            return withName("GAME_GAVE_UP", name(r.loser()));
        case EndReason::TimedOut:
            return withName("GAME_TIMED_OUT", name(r.loser()));
        case EndReason::DrawAgreed:
            return TextLocalization::Get("GAME_DRAW_AGREED");
        case EndReason::Draw:
            return TextLocalization::Get("GAME_DRAW");
    }
    // Reached just for a value outside the enum's cases, as every case returns.
    return {};
}

std::string gameTheme(const std::string& theme) {
    const std::string key = "THEME_" + theme;
    // A theme without a text of its own is shown under its stored name.
    return TextLocalization::Exists(key) ? TextLocalization::Get(key) : theme;
}

// Makes a text fit one line in two passes: first control characters and line breaks become spaces,
// then, if it is still too wide, the longest start that fits is kept with an ellipsis.
std::string oneLine(const std::string& text, const Text& label, float width) {
    // Nobody reads a name this long; measuring it all would take a while.
    constexpr std::size_t kLongest = 256;
    std::string s;
    std::size_t i = 0;
    for (; i < text.size() && s.size() < kLongest; ++i) {
        // Unsigned, since bytes of 0x80 and above could be negative as plain char and would pass
        // for control characters. Past the end the following bytes count as 0, which matches none
        // of the sequences.
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (c < 0x20 || c == 0x7f) {
            s += ' ';
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {  // C1 controls
            s += ' ';
            // Skips the second byte of the pair, so that one character becomes one space.
            i += 1;
        } else if (c == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9)) {
            s += ' ';  // the line and paragraph separators
            i += 2;
        } else {
            s += text[i];
        }
    }
    // Text dropped by the length limit needs the mark as well, even where the rest would fit.
    const bool cut = i < text.size();
    if (!cut && label.widthOf(s) <= width) return s;
    // The longest start, cut between whole characters, that fits with the mark.
    const std::string mark = "\u2026";
    std::vector<std::size_t> ends;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so an end is taken just where the
    // next byte is not one. For a two-byte letter followed by "a" the ends are 2 and 3.
    for (std::size_t i = 1; i <= s.size(); ++i)
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) ends.push_back(i);
    std::size_t lo = 0, hi = ends.size();  // ends[lo - 1] fits; ends[hi] does not
    while (lo < hi) {
        // Rounded up so that lo = mid always moves on. With lo 3 and hi 4, rounding down would
        // give 3 again and the loop would not end.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (label.widthOf(s.substr(0, ends[mid - 1]) + mark) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // If not even one character fits, the mark stands alone.
    return (lo == 0 ? std::string() : s.substr(0, ends[lo - 1])) + mark;
}

Text& resultOn(Text& label, const GameFile& game) {
    const Ref<Text> ref(&label);
    return ComposedText::on(label, [ref, game] {
        const Text* t = ref.get();
        if (!t) return gameResult(game);
        // The sentence with blank names gives the width of its fixed words; what is left of the
        // label is room for the name. Both names may get all of it, as one at most is shown.
        GameFile nameless = game;
        nameless.whiteName.clear();
        nameless.blackName.clear();
        const float room = widthOf(t->gameObject().getComponent<RectTransform>()) -
                           t->widthOf(gameResult(nameless));
        GameFile shown = game;
        shown.whiteName = oneLine(game.whiteName, *t, room);
        shown.blackName = oneLine(game.blackName, *t, room);
        return gameResult(shown);
    });
}

// Returns the label, so that callers can go on setting it up in the same statement.
Text& ComposedText::on(Text& label, std::function<std::string()> compose) {
    label.gameObject().addComponent<ComposedText>().compose = std::move(compose);
    return label;
}

void ComposedText::start() {
    refresh();
}

void ComposedText::onEnable() {
    // The handler holds `this`, so the subscription is dropped in onDisable. The first text comes
    // from start().
    changed_ = TextLocalization::LocalizationChanged.subscribe([this] { refresh(); });
}

void ComposedText::onDisable() {
    changed_.reset();
}

// Needs a Text on the same object; without one, or without a compose function, nothing happens.
void ComposedText::refresh() {
    if (Text* t = gameObject().getComponent<Text>(); t && compose) t->setText(compose());
}

void SavedGamesList::pick(std::size_t index) {
    if (index >= games.size()) return;
    const GameStore::Entry& e = games[index];
    Log::info("games: opened " + e.file.filename().string());
    // Set before the scene is called, because buildViewerScene reads the selection while it
    // builds. Position 0 opens the game at its start.
    ViewerSelection::set({e.file, e.game, 0});
    LoadScene::instance().callScene(kViewerScene);
}

void buildGamesScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    const menukit::SceneRoot root = menukit::sceneRoot(kGamesScene);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();

    GameObject& page = menukit::page("List", screens, true);
    const auto back = menukit::callHome(page);
    menukit::titleBar(page, "GAMES_TITLE", back);
    page.getComponent<UIScreen>()->backOnEscape = false;
    page.addComponent<EscapeAction>().action = back;

    auto& saved = page.addComponent<SavedGamesList>();
    // Read once, as the scene is built. The rows refer to games by index, so the order of this
    // vector has to stay as it is while they exist.
    saved.games = GameStore(savedGamesFolder()).list();
    Log::info("games: " + std::to_string(saved.games.size()) + " saved games in " +
              savedGamesFolder().string());

    ScrollRect& list = uikit::scrollList("Games", page, 210, 180, 1500, 860, 12);
    saved.list = &list;
    const Ref<SavedGamesList> owner(&saved);
    for (std::size_t i = 0; i < saved.games.size(); ++i) {
        const GameFile& g = saved.games[i].game;
        GameObject& row =
            GameObject::create("Game " + std::to_string(i + 1), &list.content->gameObject());
        row.addComponent<RectTransform>().sizeDelta = {0, kRowH};
        row.addComponent<LayoutElement>().preferredHeight = kRowH;
        auto& face = uikit::panel(row, p.control, 20);
        face.raycastTarget = true;
        auto& b = row.addComponent<Button>();
        b.targetGraphic = &face;
        b.onClick
            .subscribe(menukit::leaving([owner, i] {
                if (SavedGamesList* s = owner.get()) s->pick(i);
            }))
            .release();
        // The names are cut to fit at the smallest size; the font then takes
        // the largest size at which they fit.
        Text& players = uikit::label("Players", row, 32, 12, 1000, 64, "", 32, p.text, true);
        players.wrap = false;
        // Captures a copy of the game, as the text is composed after this loop has ended. The Text
        // inside serves for measuring, at the label's smallest size and weight.
        ComposedText::on(players, [g] {
            Text smallest;
            smallest.fontSize = 32;
            smallest.bold = true;
            return playersOn(smallest, g, 1000 * kFill);
        });
        auto& fit = players.gameObject().addComponent<FitText>();
        fit.largest = 40;
        fit.smallest = 32;
        resultOn(uikit::label("Result", row, 32, 72, 1000, 52, "", 32, p.accent), g).wrap = false;
        uikit::label("Date", row, 1070, 12, 380, 64, gameDate(g.date), 36, p.text, false,
                     TextAnchor::MiddleRight)
            .wrap = false;
        Text& theme = uikit::label("Theme", row, 1070, 72, 380, 52, "", 32, p.mutedText, false,
                                   TextAnchor::MiddleRight);
        theme.wrap = false;
        const Ref<Text> themeRef(&theme);
        ComposedText::on(theme, [themeRef, stored = g.theme] {
            const Text* t = themeRef.get();
            return t ? oneLine(gameTheme(stored), *t, 380 * kFill) : gameTheme(stored);
        });
    }
    GameObject& empty = menukit::text("Empty", page, 360, 440, 1200, 200, "GAMES_EMPTY", 40,
                                      p.mutedText, false, TextAnchor::MiddleCenter)
                            .gameObject();
    // Either the notice or the list is shown, depending on whether there are saved games.
    empty.setActive(saved.games.empty());
    list.gameObject().setActive(!saved.games.empty());
    saved.empty = &empty;

    menukit::loadingPage(canvas, screens);
}
