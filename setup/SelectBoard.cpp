/*
 * Stores a thumbnail's picture name as the board theme and then has the scene's Launcher show it;
 * the work sits in a static function so that other thumbnails can share it, with or without
 * saving.
 */
#include "setup/SelectBoard.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "setup/Launcher.h"

void SelectBoard::SetBoardSelected() {
    selectTheme(gameObject(), true);
}

bool SelectBoard::selectTheme(const engine::GameObject& thumbnail, bool save) {
    const engine::Image* picture = thumbnail.getComponent<engine::Image>();
    if (!picture) {
        engine::Log::warning("SelectBoard on " + thumbnail.name() + ": no picture to name a theme");
        return false;
    }
    const std::string theme = picture->sprite;
    if (theme == kMoreThemes || !engine::Component::scenes().find(kDialogName)) return false;
    engine::Settings& settings = engine::Settings::instance();
    settings.setString(Launcher::KEY_GAMETHEME, theme);
    engine::Log::info("BOARD SELECTED : " + settings.getString(Launcher::KEY_GAMETHEME));
    if (save) settings.save();
    // SetBoard() is passed no theme, so the setting is written before this call.
    if (Launcher* launcher = engine::Component::scenes().findComponent<Launcher>())
        launcher->SetBoard();
    else
        engine::Log::warning("SelectBoard: no Launcher in the scene to show the theme");
    // True even without a Launcher: the result tells that the theme was stored, not that it was
    // shown.
    return true;
}
