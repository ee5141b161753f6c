/*
 * A probe component counts the loop's updates, fixed steps and task frames while its scene lives,
 * adds one to a stored run count at each start, and logs the totals when it is destroyed.
 */
#include "scenes/Sandbox.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace {
constexpr const char* kRunsKey = "sandbox_runs";
}

void SandboxProbe::start() {
    auto& settings = engine::Settings::instance();
    const int runs = settings.increment(kRunsKey);
    settings.save();
    engine::Log::info("sandbox: run " + std::to_string(runs));
    startTask(countFrames());
}

engine::Task SandboxProbe::countFrames() {
    // No exit condition: the wait in each pass hands control back to the loop.
    for (;;) {
        co_await engine::nextFrame();
        ++taskFrames;
    }
}

void SandboxProbe::onDestroy() {
    engine::Log::info("sandbox: " + std::to_string(updates) + " updates, " +
                      std::to_string(fixedSteps) + " fixed steps, " + std::to_string(taskFrames) +
                      " task frames");
}

void buildSandbox(engine::SceneBuild& scene) {
    engine::GameObject& root = scene.create("Sandbox");
    root.addComponent<SandboxProbe>();
}
