#include "app/Backends.h"

#include "engine/core/Resources.h"
#include "engine/storage/Settings.h"

std::unique_ptr<engine::Platform> makeBackend(const AppOptions& options) {
    engine::PlatformOptions p;
    p.headless = options.headless;
    p.window.title = std::string("Quillon ") + gameVersion();
    p.orientation =
        engine::parseOrientation(options.orientation).value_or(engine::Orientation::LandscapeLeft);
    // The font folder is a setting so a system without DejaVu in the usual place can point to it.
    p.fontFolder = engine::Settings::instance().getString("fontFolder");
    if (!engine::Resources::root().empty())
        p.spriteFolders.push_back(engine::Resources::root() / "ui");
    p.screenshotPath = options.screenshot;
    p.screenshotFrame = options.frames;
    return std::make_unique<engine::Platform>(p);
}
