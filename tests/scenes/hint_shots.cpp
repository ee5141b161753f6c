// hint_shots FOLDER: a game scene of two people, headless, with the hint of
// white's first turn drawn, in each language on one theme and on each theme
// in English, saved as FOLDER/<theme>-<language>-hint.png for looking it over by eye (the command
// line of the game has no way to press a button). Not a test: it checks nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/HintControl.h"
#include "scenes/SceneRegistry.h"
#include "tests/scenes/ShotsStart.h"

namespace fs = std::filesystem;
using namespace engine;

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path& out = *folder;
    const fs::path assets(QUILLON_ASSETS);
    struct Shot {
        const char* language;
        const char* theme;
    };
    // Each language on one theme, and the trail on every theme.
    const Shot shots[] = {{"Français", "SIMPLEWOOD"}, {"English", "SIMPLEWOOD"},
                          {"Malagasy", "SIMPLEWOOD"}, {"English", "MICROCOSMOS"},
                          {"English", "OLDPAPER"},    {"English", "SWEETCANDY"}};
    for (const auto& [language, theme] : shots) {
        Engine eng;
        PlatformOptions o;
        o.headless = true;
        o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / theme};
        Platform platform(o);
        if (!platform.attach(eng)) return 1;
        registerScenes(eng.scenes());
        Settings& s = Settings::instance();
        s.setString("Langue", language);
        s.setString("nameJWhite", "Rova");
        s.setString("nameJBlack", "Soa");
        s.setInt("playerMain", 1);
        s.setInt("isOnline", 0);
        Board4::getInstance().nonHumanPlayer = 0;
        eng.scenes().loadScene(theme);
        for (int i = 0; i < 30; ++i) eng.runFrame(1.0 / 60.0);
        HintControl* hint = eng.world().findComponent<HintControl>();
        if (!hint) return 1;
        hint->request();
        while (hint->thinking()) {
            hint->waitForAnswer(std::chrono::milliseconds(20));
            eng.runFrame(1.0 / 60.0);
        }
        for (int i = 0; i < 10; ++i) eng.runFrame(1.0 / 60.0);
        const fs::path file = out / (std::string(theme) + "-" + language + "-hint.png");
        if (!platform.saveScreenshot(file.string()))
            std::fprintf(stderr, "not saved: %s\n", file.c_str());
        platform.detach(eng);
    }
    return 0;
}
