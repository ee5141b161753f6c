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
#include "scenes/GameViewer.h"
#include "scenes/MenuKit.h"
#include "scenes/UiKit.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

std::string withName(const char* key, const std::string& name) {
    std::string s = TextLocalization::Get(key);
    if (const auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, name);
    return s;
}

constexpr float kRowH = 136;

}  // namespace

std::filesystem::path savedGamesFolder() {
    return StorageFolders::dataDir() / "games";
}

std::string gamePlayers(const GameFile& game) {
    return game.whiteName + "  \u2013  " + game.blackName;
}

std::string gameDate(const std::string& utc) {
    std::tm t{};
    char z = 0;
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, &z) != 7 ||
        z != 'Z')
        return utc;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const std::time_t when = ::timegm(&t);
    std::tm local{};
    if (when == static_cast<std::time_t>(-1) || !::localtime_r(&when, &local)) return utc;
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &local);
    return out;
}

std::string gameResult(const GameFile& game) {
    const GameResult& r = game.game.result;
    const auto name = [&](int player) { return player == 1 ? game.whiteName : game.blackName; };
    switch (r.reason) {
        case EndReason::None:
            return TextLocalization::Get("GAME_UNFINISHED");
        case EndReason::Won:
            if (r.winner == 1 || r.winner == 2) return withName("GAME_WINS", name(r.winner));
            return TextLocalization::Get("GAME_DRAW");
        case EndReason::GaveUp:
            return withName("GAME_GAVE_UP", name(r.loser()));
        case EndReason::TimedOut:
            return withName("GAME_TIMED_OUT", name(r.loser()));
        case EndReason::DrawAgreed:
            return TextLocalization::Get("GAME_DRAW_AGREED");
        case EndReason::Draw:
            return TextLocalization::Get("GAME_DRAW");
    }
    return {};
}

std::string gameTheme(const std::string& theme) {
    const std::string key = "THEME_" + theme;
    return TextLocalization::Exists(key) ? TextLocalization::Get(key) : theme;
}

Text& ComposedText::on(Text& label, std::function<std::string()> compose) {
    label.gameObject().addComponent<ComposedText>().compose = std::move(compose);
    return label;
}

void ComposedText::start() {
    refresh();
}

void ComposedText::onEnable() {
    changed_ = TextLocalization::LocalizationChanged.subscribe([this] { refresh(); });
}

void ComposedText::onDisable() {
    changed_.reset();
}

void ComposedText::refresh() {
    if (Text* t = gameObject().getComponent<Text>(); t && compose) t->setText(compose());
}

void SavedGamesList::pick(std::size_t index) {
    if (index >= games.size()) return;
    const GameStore::Entry& e = games[index];
    Log::info("games: opened " + e.file.filename().string());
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
        Text& players =
            uikit::label("Players", row, 32, 12, 900, 64, gamePlayers(g), 40, p.text, true);
        players.wrap = false;
        ComposedText::on(uikit::label("Result", row, 32, 72, 900, 52, "", 32, p.accent),
                         [g] { return gameResult(g); });
        uikit::label("Date", row, 950, 12, 500, 64, gameDate(g.date), 36, p.text, false,
                     TextAnchor::MiddleRight);
        ComposedText::on(uikit::label("Theme", row, 950, 72, 500, 52, "", 32, p.mutedText, false,
                                      TextAnchor::MiddleRight),
                         [theme = g.theme] { return gameTheme(theme); });
    }
    GameObject& empty = menukit::text("Empty", page, 360, 440, 1200, 200, "GAMES_EMPTY", 40,
                                      p.mutedText, false, TextAnchor::MiddleCenter)
                            .gameObject();
    empty.setActive(saved.games.empty());
    list.gameObject().setActive(!saved.games.empty());
    saved.empty = &empty;

    menukit::loadingPage(canvas, screens);
}
