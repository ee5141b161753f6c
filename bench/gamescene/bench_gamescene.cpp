// One frame of a game scene in the software renderer at 1920 x 1080 (update
// and draw), while a pawn is held in a drag after a capture, so the rubber
// band, the lifted pawn and a trail are on screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GameSceneBench.h"
#include "board_view/BoardLayout.h"
#include "board_view/PawnMotion.h"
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
    engine::Platform platform(headlessGameSceneOptions());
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

// The frames just after a capture is let go, while the pawn glides to its
// point and the two pawns it took fade out: each iteration plays the capture
// again from the opening and times the frames in the middle of that motion
// (the mean per frame; the worst one as a counter).
static void BM_GameSceneGlideFrame(benchmark::State& state) {
    engine::Resources::setRoot(QUILLON_ASSETS);
    engine::Settings::useFile(fs::temp_directory_path() / "bench_gamescene_settings.json")
        .deleteAll();
    engine::Engine eng;
    engine::Platform platform(headlessGameSceneOptions());
    if (!platform.attach(eng)) {
        state.SkipWithError("no headless display");
        return;
    }
    registerScenes(eng.scenes());
    Board4& board = Board4::getInstance();
    board.nonHumanPlayer = 0;
    eng.scenes().loadScene("SIMPLEWOOD");
    for (int i = 0; i < 5; ++i) eng.runFrame(1.0 / 60);
    auto* ctl = eng.world().findComponent<GameSceneController>();
    auto* motion = eng.world().findComponent<PawnMotion>();
    engine::PointerRouter& r = platform.router();
    const float cell = ctl->board->height() / 5;
    constexpr int kTimedFrames = 4;
    double worst = 0;
    for (auto _ : state) {
        board.reset();
        board.switchPlayer(1);
        for (int i = 0; i < 20; ++i) eng.runFrame(1.0 / 60);
        const engine::Vec2 from = ctl->pointOnScreen(4, 3), to = from + engine::Vec2{0, cell};
        engine::Input::instance().setPointer(from, true);
        r.pointerDown(0, from);
        eng.runFrame(1.0 / 60);
        engine::Input::instance().setPointer(to, true);
        r.pointerMove(0, to);
        eng.runFrame(1.0 / 60);
        engine::Input::instance().setPointer(to, false);
        r.pointerUp(0, to);
        eng.runFrame(1.0 / 60);  // the glide and the fades start
        if (!motion || !motion->glider() || motion->fading().empty()) {
            state.SkipWithError("no glide or fade after the capture");
            break;
        }
        double total = 0;
        for (int i = 0; i < kTimedFrames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            eng.runFrame(1.0 / 60);
            const double d =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total += d;
            worst = std::max(worst, d);
        }
        state.SetIterationTime(total / kTimedFrames);
    }
    state.counters["worst_ms"] = worst * 1000;
    platform.detach(eng);
}
BENCHMARK(BM_GameSceneGlideFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

namespace {
// Resident memory of this process in kB (VmRSS), 0 when unreadable.
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The median time of `n` frames, in milliseconds; `drawn`: each frame drawn
// even where it equals the last (what a frame that changes costs).
double medianFrameMs(engine::Engine& eng, int n, engine::Graphics* drawn = nullptr) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        if (drawn) drawn->redrawAll();
        const auto t0 = std::chrono::steady_clock::now();
        eng.runFrame(1.0 / 60);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
}  // namespace

// A game between two people waiting for a move, then the same scene once the
// end dialog has come and its motion is over: the frame time of each (the
// median of 120 frames, as counters), at rest (a frame equal to the last is
// not drawn again) and drawn anyway, the resident memory the end dialog
// added, and the pictures and labels rasterised per frame at rest. Each
// iteration plays a new game from the opening to a give-up.
static void BM_GameSceneEndDialogFrame(benchmark::State& state) {
    engine::Resources::setRoot(QUILLON_ASSETS);
    engine::Settings::useFile(fs::temp_directory_path() / "bench_gamescene_settings.json")
        .deleteAll();
    engine::Engine eng;
    engine::Platform platform(headlessGameSceneOptions());
    if (!platform.attach(eng)) {
        state.SkipWithError("no headless display");
        return;
    }
    registerScenes(eng.scenes());
    Board4& board = Board4::getInstance();
    board.nonHumanPlayer = 0;
    double play = 0, end = 0, playDrawn = 0, endDrawn = 0;
    long grownKb = 0, rasters = 0;
    for (auto _ : state) {
        eng.scenes().loadScene("SIMPLEWOOD");
        for (int i = 0; i < 60; ++i) eng.runFrame(1.0 / 60);
        const long before = residentKb();
        play = medianFrameMs(eng, 120);
        playDrawn = medianFrameMs(eng, 120, &platform.graphics());
        board.endGame(2);
        for (int i = 0; i < 60; ++i) eng.runFrame(1.0 / 60);
        const int made = platform.graphics().sprites().rasterisedCount() +
                         platform.graphics().texts().rasterisedCount();
        end = medianFrameMs(eng, 120);
        rasters = platform.graphics().sprites().rasterisedCount() +
                  platform.graphics().texts().rasterisedCount() - made;
        grownKb = residentKb() - before;
        endDrawn = medianFrameMs(eng, 120, &platform.graphics());
        state.SetIterationTime(end / 1000);
    }
    state.counters["play_ms"] = play;
    state.counters["end_ms"] = end;
    state.counters["play_drawn_ms"] = playDrawn;
    state.counters["end_drawn_ms"] = endDrawn;
    state.counters["end_rss_growth_MB"] = static_cast<double>(grownKb) / 1024.0;
    state.counters["rasters_per_end_frame"] = static_cast<double>(rasters) / 120.0;
    platform.detach(eng);
}
BENCHMARK(BM_GameSceneEndDialogFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

BENCHMARK_MAIN();
