/*
 * Runs level loads as tasks that advance one frame at a time. start() launches begin(), which
 * awaits the virtual Initialize(), so a derived class can replace or extend the set-up.
 * LoadLevelSimple() is not started here: derived classes run it when they want a level.
 */
#include "setup/BaseLoader.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

std::string frameNumber() {
    return std::to_string(engine::Component::time().frameCount());
}

// Shortest text that reads back as the same float: 25 -> "25", 12.5 -> "12.5".
std::string floatText(float value) {
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the range that ends at the
    // returned pointer.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

void BaseLoader::start() {
    startTask(begin());
}

engine::Task BaseLoader::begin() {
    co_await Initialize();
}

engine::Task BaseLoader::Initialize() {
    gameObject().dontDestroyOnLoad();
    co_await engine::nextFrame();
}

// The name is taken by value because the task goes on after its caller has moved on, when a
// reference could dangle.
engine::Task BaseLoader::LoadLevelSimple(std::string levelName) {
    engine::Log::info("Start loading scene " + levelName + " at frame " + frameNumber());
    const auto load = scenes().loadSceneAsync(levelName, engine::LoadMode::Single);
    while (!load->isDone()) {
        co_await engine::nextFrame();
        engine::Log::info("BaseLoader is loading " + levelName + " " +
                          floatText(load->progress() * 100.0f) + "%");
    }
    engine::Log::info("Finished loading scene " + levelName + " at frame " + frameNumber());
}
