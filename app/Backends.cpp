#include "app/Backends.h"

#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "scenes/GameScene.h"

std::unique_ptr<engine::Backend> makeBackend(const AppOptions& options) {
    engine::PlatformOptions p;
    p.headless = options.headless;
    p.orientation =
        engine::parseOrientation(options.orientation).value_or(engine::Orientation::LandscapeLeft);
    // The font folder is a setting so a system without DejaVu in the usual place can point to it.
    p.fontFolder = engine::Settings::instance().getString("fontFolder");
    if (!engine::Resources::root().empty()) {
        p.spriteFolders.push_back(engine::Resources::root() / "ui");
        // The board themes keep one folder each; their picture names carry the theme.
        p.spriteFolders.push_back(engine::Resources::root() / "themes");
        for (std::string_view theme : kGameThemes)
            p.spriteFolders.push_back(engine::Resources::root() / "themes" / std::string(theme));
    }
    p.screenshotPath = options.screenshot;
    p.screenshotFrame = options.frames;
    return std::make_unique<engine::Platform>(p);
}
