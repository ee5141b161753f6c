/*
 * Builds the Platform from the command line, the stored settings and the asset root, and carries
 * the window's rectangle from one run to the next. makeBackend reads the settings and the root
 * once, so both have to be set up before it is called. rememberWindow stores the rectangle under
 * the same keys that rememberedWindow reads at the next start.
 */
#include "app/Backends.h"

#include "engine/core/Resources.h"
#include "engine/storage/Settings.h"
#include "scenes/GameScene.h"

namespace {
constexpr const char* kWindowKeys[] = {"windowX", "windowY", "windowWidth", "windowHeight"};

std::optional<engine::ScreenRect> rememberedWindow() {
    const auto& s = engine::Settings::instance();
    // All four keys or nothing: a partly stored rectangle counts as none.
    for (const char* key : kWindowKeys)
        if (!s.hasKey(key)) return std::nullopt;
    return engine::ScreenRect{s.getInt(kWindowKeys[0]), s.getInt(kWindowKeys[1]),
                              s.getInt(kWindowKeys[2]), s.getInt(kWindowKeys[3])};
}
}  // namespace

void rememberWindow(const engine::Platform& platform) {
    const auto& r = platform.closedWindowRect();
    // Compares two optionals: with nothing stored yet they differ and the rectangle is saved,
    // while an unchanged one causes no write.
    if (!r || rememberedWindow() == r) return;
    auto& s = engine::Settings::instance();
    s.setInt(kWindowKeys[0], r->x);
    s.setInt(kWindowKeys[1], r->y);
    s.setInt(kWindowKeys[2], r->w);
    s.setInt(kWindowKeys[3], r->h);
    s.save();
}

std::unique_ptr<engine::Platform> makeBackend(const AppOptions& options) {
    engine::PlatformOptions p;
    p.headless = options.headless;
    p.window.title = std::string("Quillon ") + gameVersion();
    p.window.remembered = rememberedWindow();
    if (auto icon = engine::Resources::path("icons/quillon.svg")) p.window.icon = *icon;
    p.orientation =
        engine::parseOrientation(options.orientation).value_or(engine::Orientation::LandscapeLeft);
    // The font folder is a setting so a system without DejaVu in the usual place can point to it.
    p.fontFolder = engine::Settings::instance().getString("fontFolder");
    // With an empty root the paths would become relative, such as "ui", and point into the current
    // folder.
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
