// layout_shots FOLDER: the game scene's controls and the set-up's theme card,
// headless, at several window shapes, for looking the layout over by eye:
//   <theme>-<w>x<h>-<language>-black.png  two people, black to move (its
//                                 hint offered)
//   <theme>-<w>x<h>-computer.png  against a computer character playing black,
//                                 thinking over its first turn
//   <theme>-<language>-hint.png   white's first hint, a capture choice in it
//   setup-<theme>-<language>.png  the set-up with that theme chosen
// Not a test: it checks nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "board_view/GameDescriptor.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/HintControl.h"
#include "scenes/SceneRegistry.h"
#include "setup/Launcher.h"
#include "tests/scenes/ShotsStart.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Run {
    Engine eng;
    Platform platform;
    Run(const fs::path& assets, const std::string& theme, int w, int h)
        : platform([&] {
              PlatformOptions o;
              o.headless = true;
              o.headlessWidth = w;
              o.headlessHeight = h;
              o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / theme};
              return o;
          }()) {}
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.runFrame(1.0 / 60.0);
    }
    void save(const fs::path& file) {
        if (!platform.saveScreenshot(file.string()))
            std::fprintf(stderr, "not saved: %s\n", file.c_str());
    }
};

void sides(const char* language, const char* white, const char* black) {
    Settings& s = Settings::instance();
    s.setString("Langue", language);
    s.setString("nameJWhite", white);
    s.setString("nameJBlack", black);
    s.setInt("playerMain", 1);
    s.setInt("isOnline", 0);
    Board4::getInstance().nonHumanPlayer = 0;
    // The theme's own pawns: the set-up of another theme may have chosen others.
    GameDescriptor::getInstance().whiteSprite.clear();
    GameDescriptor::getInstance().blackSprite.clear();
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path& out = *folder;
    StorageFolders::setDataDir(out / "data");  // the games it plays are saved there
    const fs::path assets(QUILLON_ASSETS);
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2520, 1080}};
    const char* languages[] = {"Français", "English", "Malagasy"};
    for (std::string_view t : kGameThemes) {
        const std::string theme(t);
        for (const Size& size : sizes) {
            const std::string tag =
                theme + "-" + std::to_string(size.w) + "x" + std::to_string(size.h);
            for (const char* language : languages) {
                Run run(assets, theme, size.w, size.h);
                if (!run.platform.attach(run.eng)) return 1;
                registerScenes(run.eng.scenes());
                sides(language, "Rova", "Soa");
                run.eng.scenes().loadScene(theme);
                run.frames(20);
                // White's opening step, its capture chosen, the turn passed.
                Board4& b = Board4::getInstance();
                b.move(4, 3, 4, 2);
                b.switchPlayer(2);
                run.frames(30);
                run.save(out / (tag + "-" + language + "-black.png"));
                run.platform.detach(run.eng);
            }
            {
                Run run(assets, theme, size.w, size.h);
                if (!run.platform.attach(run.eng)) return 1;
                registerScenes(run.eng.scenes());
                sides("English", "Rova", "Conqueror(AI)");
                run.eng.scenes().loadScene(theme);
                run.frames(20);
                // White's opening step, then the computer's turn: it thinks.
                Board4& b = Board4::getInstance();
                b.move(4, 3, 4, 2);
                b.switchPlayer(2);
                run.frames(10);
                run.save(out / (tag + "-computer.png"));
                run.platform.detach(run.eng);
            }
        }
        for (const char* language : languages) {
            Run run(assets, theme, 1920, 1080);
            if (!run.platform.attach(run.eng)) return 1;
            registerScenes(run.eng.scenes());
            sides(language, "Rova", "Soa");
            run.eng.scenes().loadScene(theme);
            run.frames(30);
            HintControl* hint = run.eng.world().findComponent<HintControl>();
            if (!hint) return 1;
            hint->request();
            while (hint->thinking()) {
                hint->waitForAnswer(std::chrono::milliseconds(20));
                run.eng.runFrame(1.0 / 60.0);
            }
            run.frames(10);
            run.save(out / (theme + "-" + language + "-hint.png"));
            run.platform.detach(run.eng);
        }
        for (const char* language : languages) {
            Run run(assets, theme, 1920, 1080);
            if (!run.platform.attach(run.eng)) return 1;
            registerScenes(run.eng.scenes());
            Settings& s = Settings::instance();
            s.setString("Langue", language);
            s.setString(Launcher::KEY_GAMETHEME, theme);
            run.eng.scenes().loadScene("Launcher");
            run.frames(40);
            run.save(out / ("setup-" + theme + "-" + language + ".png"));
            run.platform.detach(run.eng);
        }
    }
    return 0;
}
