#pragma once
// The developer scene "sandbox": a probe that exercises the loop (updates,
// fixed steps, a task) and the stored settings, and reports what it saw.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

class SandboxProbe : public engine::CloneableComponent<SandboxProbe> {
public:
    int updates = 0;
    int fixedSteps = 0;
    int taskFrames = 0;

protected:
    void start() override;
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixedSteps; }
    void onDestroy() override;

private:
    engine::Task countFrames();
};

void buildSandbox(engine::SceneBuild& scene);
