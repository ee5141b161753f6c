/*
 * Owns the frame loop: a backend supplies the time step, and runFrame() takes the world, the tasks
 * and the scenes through one frame in a fixed order. Only one engine exists at a time, reached
 * through `current`. Frame requests go through separate atomics, so they need neither an engine
 * instance nor a lock.
 */
#include "engine/core/Engine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"

namespace engine {
namespace {
Engine* current = nullptr;
std::atomic<bool> frameRequested{false};
std::atomic<void (*)()> waker{nullptr};

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// A throwing hook subscriber (renderer, input) costs its frame's work, not the game.
void Engine::fire(const OwnedEvent<Engine>& hook, const char* name) {
    try {
        hook();
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in frame hook ") + name + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Exception in frame hook ") + name);
    }
}

Engine::Engine() : tasks_(time_), world_(tasks_), scenes_(world_) {
    if (current) {
        std::fprintf(stderr, "engine::Engine: only one engine may exist at a time\n");
        std::abort();
    }
    current = this;
}

Engine::~Engine() {
    // `current` is cleared last, so code that calls instance() while the world and the tasks are
    // being taken down still finds the engine.
    world_.clear();
    tasks_.stopAll();
    current = nullptr;
}

Engine& Engine::instance() {
    if (!current) {
        std::fprintf(stderr, "engine::Engine::instance(): no engine is running\n");
        std::abort();
    }
    return *current;
}

bool Engine::exists() {
    return current != nullptr;
}

bool Engine::reentered(const char* what) const {
    // From inside a frame or a hook, a frame's destruction and scene passes
    // would free objects (the caller among them) that the running pass is
    // still walking.
    if (!inFrame_ && !world_.inHook()) return false;
    Log::error(std::string("Engine::") + what +
               ": called from inside a frame or a component hook; ignored");
    return true;
}

void Engine::runFrame(double realDelta) {
    if (reentered("runFrame")) return;
    inFrame_ = true;
    scenes_.setInFrame(true);
    time_.beginFrame(realDelta);
    fire(hooks.beforeFrame, "beforeFrame");
    world_.startPass();
    // Runs zero, one or several times per frame, depending on the game time due. Tasks waiting on
    // a fixed step resume inside the loop, once per step and after the components' own hooks.
    while (time_.beginFixedStep()) {
        world_.fixedUpdatePass();
        tasks_.resume(TaskScheduler::Point::FixedStep);
        time_.endFixedStep();
    }
    world_.updatePass();
    tasks_.resume(TaskScheduler::Point::AfterUpdate);
    world_.lateUpdatePass();
    fire(hooks.afterUpdate, "afterUpdate");
    fire(hooks.render, "render");
    tasks_.resume(TaskScheduler::Point::EndOfFrame);
    // Freeing waits until rendering and the end-of-frame tasks are over, so neither meets an
    // object freed earlier in the same frame. The scenes' own end-of-frame work follows on a world
    // already flushed.
    world_.flushDestroyed();
    scenes_.endOfFrame();
    fire(hooks.afterFrame, "afterFrame");
    scenes_.setInFrame(false);
    inFrame_ = false;
}

std::uint64_t Engine::run(Backend& backend, std::uint64_t maxFrames) {
    if (reentered("run")) return 0;
    if (!backend.attach(*this)) return 0;
    std::uint64_t frames = 0;
    // `quit_` is read between frames, so a frame in progress is completed. A maxFrames of 0 sets
    // no limit.
    while (!quit_ && (maxFrames == 0 || frames < maxFrames)) {
        runFrame(backend.nextFrame());
        ++frames;
    }
    backend.detach(*this);
    return frames;
}

void Engine::requestFrame() {
    // The flag is set before the wake call, so a loop woken by it already finds the request.
    frameRequested.store(true);
    if (void (*wake)() = waker.load()) wake();
}

bool Engine::takeFrameRequest() {
    // Reads and clears in one step: several requests made before this call count as one, and none
    // is lost between the read and the clear.
    return frameRequested.exchange(false);
}

void Engine::setWaker(void (*wake)()) {
    waker.store(wake);
}

PacedBackend::PacedBackend(double framesPerSecond)
    : period_(framesPerSecond > 0 ? 1.0 / framesPerSecond : 1.0 / 60.0) {}

double PacedBackend::nextFrame() {
    double now = wallSeconds();
    if (last_ < 0) {
        last_ = now;
        return period_;
    }
    // At 50 frames per second, with last_ at 10.000 and now at 10.005, this sleeps 0.015 s. Waking
    // late at 10.021 returns 0.021, since the clock is read again. A frame already late, at
    // 10.050, returns 0.050 without sleeping, and the next target counts from there, so lost time
    // is not caught up with short frames.
    const double target = last_ + period_;
    if (now < target) {
        std::this_thread::sleep_for(std::chrono::duration<double>(target - now));
        now = wallSeconds();
    }
    const double delta = now - last_;
    last_ = now;
    return delta;
}

}  // namespace engine
