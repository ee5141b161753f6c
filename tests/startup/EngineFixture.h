#pragma once
// A running engine with time driven by hand, a temporary settings file and a
// capture of the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

class EngineFixture : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::LogCapture log;
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("quillon-boot-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".json");

    EngineFixture() { engine::Settings::useFile(file); }
    ~EngineFixture() override {
        engine.world().clear();
        std::filesystem::remove(file);
    }

    engine::Settings& settings() { return engine::Settings::instance(); }
    engine::SceneManager& scenes() { return engine.scenes(); }
    void frame(double realDelta = 1.0 / 60.0) { engine.runFrame(realDelta); }

    // A scene holding one object named "<name>Root".
    void addScene(const std::string& name) {
        scenes().registerScene(name, [name](engine::SceneBuild& b) { b.create(name + "Root"); });
    }
    // Runs frames until done() holds, at most maxFrames; the frames run.
    int framesUntil(const std::function<bool()>& done, int maxFrames = 600,
                    double realDelta = 1.0 / 60.0) {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            frame(realDelta);
            ++frames;
        }
        return frames;
    }
};
