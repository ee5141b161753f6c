#pragma once
// "Games": the finished games kept on this device, newest first, and the
// viewer that plays one back on the board of its theme ("GameViewer").
//
// The games are those of the GameStore in savedGamesFolder(), where the game
// scenes save every finished game. Each row shows the two players, the date,
// the result and the theme; picking one opens the viewer on it. Files the
// store calls damaged are skipped (the store logs them).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "rules/record/GameStore.h"

namespace engine {
class GameObject;
class ScrollRect;
class Text;
}  // namespace engine

inline constexpr const char* kGamesScene = "Games";

// The folder of the saved games: "games" in the data folder.
std::filesystem::path savedGamesFolder();

// The texts of a row, in the selected language.
// The header's UTC date in local time, "2024-05-01 14:34"; the text itself
// when it is not a date.
std::string gameDate(const std::string& utc);
// "Ravo wins", "Ravo gave up", "Draw agreed", "Unfinished", ...
std::string gameResult(const GameFile& game);
// The theme's localized name; the stored name when it is not a theme of ours.
std::string gameTheme(const std::string& theme);

// A name or other stored text on one line of `label`, at the label's size:
// line breaks, tabs and other controls shown as spaces, and the end cut off
// with "…" when it is wider than `width`. Names come from other devices
// and from files given to import, so their length is anybody's.
std::string oneLine(const std::string& text, const engine::Text& label, float width);
// The game's result on `label`, again at every change of language, with the
// name in it cut so that the result keeps to one line.
engine::Text& resultOn(engine::Text& label, const GameFile& game);

// A label whose text is made from localized texts and data (a result with a
// player's name): made when the label starts, once the language is in force,
// and again at every change of language.
class ComposedText : public engine::CloneableComponent<ComposedText> {
public:
    std::function<std::string()> compose;

    ComposedText() = default;
    ComposedText(const ComposedText& o) : CloneableComponent(o), compose(o.compose) {}
    // Puts `compose` on the label and keeps it there.
    static engine::Text& on(engine::Text& label, std::function<std::string()> compose);

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void refresh();
    engine::Subscription changed_;
};

// On the list page: the games shown, in the order of the rows.
class SavedGamesList : public engine::CloneableComponent<SavedGamesList> {
public:
    std::vector<GameStore::Entry> games;
    engine::Ref<engine::ScrollRect> list;
    engine::Ref<engine::GameObject> empty;  // the text shown when there are none

    // Opens the viewer on the game of row `index` (through the scene loader).
    void pick(std::size_t index);
};

void buildGamesScene(engine::SceneBuild& scene);
