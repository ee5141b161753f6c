#include "setup/SceneGameLaucher.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "setup/LoadScene.h"

bool SceneGameLaucher::isThemeScene(std::string_view name) {
    return std::find(THEME_SCENES.begin(), THEME_SCENES.end(), name) != THEME_SCENES.end();
}

void SceneGameLaucher::launch() {
    engine::Settings& settings = engine::Settings::instance();
    const std::string theme = settings.getString("miniName");
    // Checked first: the name comes from the stored settings, and a damaged
    // one must not send the player to whatever scene it happens to name.
    if (!isThemeScene(theme)) {
        engine::Log::error("SceneGameLaucher: \"" + theme + "\" is not a game scene");
        return;
    }
    settings.setInt("isOnline", 0);
    settings.save();
    LoadScene::instance().callScene(theme);
}
