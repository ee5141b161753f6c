// One frame of a game scene in the software renderer at 1920 x 1080 (update
// and draw), while a pawn is held in a drag after a capture, so the rubber
// band, the lifted pawn and a trail are on screen.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "board_view/BoardLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/SceneRegistry.h"

namespace fs = std::filesystem;

static void BM_GameSceneDragFrame(benchmark::State& state) {
    engine::Resources::setRoot(QUILLON_ASSETS);
    engine::Settings::useFile(fs::temp_directory_path() / "bench_gamescene_settings.json")
        .deleteAll();
    engine::Engine eng;
    engine::PlatformOptions o;
    o.headless = true;
    o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "ui");
    for (std::string_view t : kGameThemes)
        o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "themes" / std::string(t));
    engine::Platform platform(o);
    if (!platform.attach(eng)) {
        state.SkipWithError("no headless display");
        return;
    }
    registerScenes(eng.scenes());
    Board4::getInstance().nonHumanPlayer = 0;
    eng.scenes().loadScene("SIMPLEWOOD");
    for (int i = 0; i < 5; ++i) eng.runFrame(1.0 / 60);
    auto* ctl = eng.world().findComponent<GameSceneController>();
    engine::PointerRouter& r = platform.router();
    auto dragBy = [&](int c, int row, engine::Vec2 by, bool lift) {
        const engine::Vec2 from = ctl->pointOnScreen(c, row);
        engine::Input::instance().setPointer(from, true);
        r.pointerDown(0, from);
        eng.runFrame(1.0 / 60);
        engine::Input::instance().setPointer(from + by, true);
        r.pointerMove(0, from + by);
        eng.runFrame(1.0 / 60);
        if (lift) {
            engine::Input::instance().setPointer(from + by, false);
            r.pointerUp(0, from + by);
            eng.runFrame(1.0 / 60);
        }
    };
    const float cell = ctl->board->height() / 5;
    dragBy(4, 3, {0, cell}, true);          // captures north: a trail from (4,3)
    dragBy(4, 2, {cell * 0.7f, 0}, false);  // the chain's pawn held, band stretched
    for (int i = 0; i < 10; ++i) eng.runFrame(1.0 / 60);
    bool wiggle = false;
    for (auto _ : state) {
        // The finger moves a little every frame, as a held drag does.
        const engine::Vec2 p =
            ctl->pointOnScreen(4, 2) + engine::Vec2{cell * (wiggle ? 0.7f : 0.75f), 5};
        wiggle = !wiggle;
        engine::Input::instance().setPointer(p, true);
        r.pointerMove(0, p);
        eng.runFrame(1.0 / 60);
    }
    platform.detach(eng);
}
BENCHMARK(BM_GameSceneDragFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
