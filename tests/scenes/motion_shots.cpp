// motion_shots FOLDER: draws the game scene in the middle of its motions,
// headless, and saves FOLDER/<moment>.png: a released pawn gliding to its
// point while the pawns it took fade, the same once still, the pause menu
// opening and closing. For looking at by eye; it checks nothing.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/scenes/ShotsStart.h"

namespace fs = std::filesystem;
using namespace engine;

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path& out = *folder;
    Settings::instance().deleteAll();
    Settings::instance().setString("Langue", "English");
    const fs::path assets(QUILLON_ASSETS);
    Engine eng;
    PlatformOptions o;
    o.headless = true;
    o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / "SIMPLEWOOD"};
    Platform platform(o);
    if (!platform.attach(eng)) return 1;
    registerScenes(eng.scenes());
    Board4::getInstance().nonHumanPlayer = 0;
    eng.scenes().loadScene("SIMPLEWOOD");
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) eng.runFrame(1.0 / 60.0);
    };
    auto save = [&](const std::string& name) {
        const fs::path file = out / (name + ".png");
        if (!platform.saveScreenshot(file.string()))
            std::fprintf(stderr, "not saved: %s\n", file.c_str());
    };
    frames(5);
    auto* ctl = eng.world().findComponent<GameSceneController>();
    if (!ctl) return 1;
    PointerRouter& r = platform.router();
    auto pointer = [&](Vec2 p, bool down, int phase) {
        Input::instance().setPointer(p, down);
        if (phase == 0) r.pointerDown(0, p);
        if (phase == 1) r.pointerMove(0, p);
        if (phase == 2) r.pointerUp(0, p);
    };
    auto centre = [](const Component& c) {
        Vec2 k[4];
        c.gameObject().getComponent<RectTransform>()->worldCorners(k);
        return Vec2{(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    };
    auto click = [&](const Ref<Button>& b) {
        pointer(centre(*b), true, 0);
        pointer(centre(*b), false, 2);
    };

    // White's opening: (4, 3) lifted and let go short of (4, 2), which takes
    // (4, 1) and (4, 0).
    const Vec2 from = ctl->pointOnScreen(4, 3);
    const float cell = ctl->board->height() / 5;
    pointer(from, true, 0);
    frames(1);
    const Vec2 finger = from + Vec2{cell * 0.15f, cell * 0.6f};
    pointer(finger, true, 1);
    frames(1);
    save("1-held");
    pointer(finger, false, 2);
    frames(4);  // 67 ms
    save("2-gliding-fading");
    frames(4);  // 133 ms
    save("3-landing-fading");
    frames(20);
    save("4-still");

    click(ctl->pauseButton[0]);
    frames(4);
    save("5-pause-opening");
    frames(20);
    save("6-pause-open");
    click(ctl->resumeButton);
    frames(4);
    save("7-pause-closing");
    frames(20);
    save("8-pause-closed");
    platform.detach(eng);
    return 0;
}
