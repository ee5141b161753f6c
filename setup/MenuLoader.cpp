/*
 * Runs the splash as a single task launched by start(): a timed wait, then the load of the home
 * scene, with the progress line rewritten each frame until it is done.
 */
#include "setup/MenuLoader.h"

#include "engine/core/Engine.h"
#include "setup/LoadScene.h"

std::string MenuLoader::progressText(float fraction) {
    // In float, as the fraction is: 0.9f * 100 is 90 there, 89.99... in double.
    const float percent = fraction * 100.0f;
    // The cast drops the fraction instead of rounding: 0.999 gives "99%".
    return std::to_string(static_cast<int>(percent)) + "%";
}

void MenuLoader::start() {
    startTask(loadMenu());
}

engine::Task MenuLoader::loadMenu() {
    co_await engine::realtimeSeconds(displayTime);
    const auto load = scenes().loadSceneAsync(LoadScene::SCENE_HOME, engine::LoadMode::Single);
    while (!load->isDone()) {
        co_await engine::nextFrame();
        if (engine::Text* line = progress.get()) line->setText(progressText(load->progress()));
    }
}
