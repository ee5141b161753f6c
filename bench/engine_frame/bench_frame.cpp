// Cost of one engine frame with many objects, components and waiting tasks.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void update() override { angle += static_cast<float>(time().deltaTime()); }
};

engine::Task tick(int* counter) {
    for (;;) {
        co_await engine::nextFrame();
        ++*counter;
    }
}

engine::Task pause(int* counter) {
    for (;;) {
        co_await engine::seconds(0.5);
        ++*counter;
    }
}

// range(0): objects, each with a Spinner; range(1): 1 = each also runs a
// per-frame task and a half-second task.
void BM_Frame(benchmark::State& state) {
    engine::Log::setConsoleEnabled(false);
    engine::Engine engine;
    int counter = 0;
    const auto objects = state.range(0);
    for (int i = 0; i < objects; ++i) {
        auto& parent = engine::GameObject::create("Row");
        auto& s = engine::GameObject::create("Cell", &parent).addComponent<Spinner>();
        if (state.range(1)) {
            s.startTask(tick(&counter));
            s.startTask(pause(&counter));
        }
    }
    for (auto _ : state) engine.runFrame(1.0 / 60.0);
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_Frame)->Args({100, 0})->Args({1000, 0})->Args({1000, 1})->Args({5000, 1});

// A scene load with a few hundred objects, torn down by the next load.
void BM_SceneSwitch(benchmark::State& state) {
    engine::Log::setConsoleEnabled(false);
    engine::Engine engine;
    const auto objects = state.range(0);
    auto build = [objects](engine::SceneBuild& b) {
        for (int i = 0; i < objects; ++i) b.create("O").addComponent<Spinner>();
    };
    engine.scenes().registerScene("a", build);
    engine.scenes().registerScene("b", build);
    bool flip = false;
    for (auto _ : state) engine.scenes().loadScene((flip = !flip) ? "a" : "b");
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_SceneSwitch)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
