#pragma once
// The main loop: owns the clock, the tasks, the object world and the scenes,
// and runs one frame at a time.
//
// One frame (runFrame), in this order:
//   1. Time advances by the frame's real delta (times the time scale).
//   2. hooks.beforeFrame     input polling; read devices, change no scene state
//                            beyond input
//   3. start()               of components enabled since the last frame
//   4. fixed steps           as many as the game time owes (0.02 s each):
//                            fixedUpdate() of every component, then tasks
//                            waiting for nextFixedStep()
//   5. update()              of every active component
//   6. tasks                 waiting for nextFrame(), seconds(), realtimeSeconds(), until()
//   7. lateUpdate()
//   8. hooks.afterUpdate     layout and animation that follow the game state
//   9. hooks.render          drawing; must not change game state
//  10. tasks                 waiting for endOfFrame()
//  11. destruction           objects and components destroyed this frame
//  12. scene loads           queued loads, one unit of each asynchronous load
//  13. hooks.afterFrame      after the frame is complete (frame capture, stats)
//
// Exactly one Engine exists at a time; Engine::instance() reaches it.
#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

class Engine;

// Events the presentation layer (window, renderer, input) plugs into; only
// the engine fires them, each at its point of the frame.
struct FrameHooks {
    OwnedEvent<Engine> beforeFrame;
    OwnedEvent<Engine> afterUpdate;
    OwnedEvent<Engine> render;
    OwnedEvent<Engine> afterFrame;
};

// Drives the loop's pace and presents frames: a window, or none (headless).
// A backend subscribes to the engine's hooks in attach() and returns each
// frame's real delta from nextFrame().
class Backend {
public:
    virtual ~Backend() = default;
    // False when the backend cannot start (logged by the backend).
    virtual bool attach(Engine& engine) { return true; }
    // Waits for the next frame if the backend paces frames; returns the real
    // seconds elapsed since the previous frame.
    virtual double nextFrame() = 0;
    virtual void detach(Engine& engine) {}
};

// Steps frames with a fixed real delta and no waiting: tests and --headless.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double frameDelta = 1.0 / 60.0) : delta_(frameDelta) {}
    double nextFrame() override { return delta_; }

private:
    double delta_;
};

// Paces frames on the wall clock at a target rate, drawing nothing; for a
// build without a window backend.
class PacedBackend : public Backend {
public:
    explicit PacedBackend(double framesPerSecond = 60.0);
    double nextFrame() override;

private:
    double period_;
    double last_ = -1;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; aborts when there is none.
    static Engine& instance();
    static bool exists();

    Time& time() { return time_; }
    TaskScheduler& tasks() { return tasks_; }
    World& world() { return world_; }
    SceneManager& scenes() { return scenes_; }
    FrameHooks hooks;

    // Runs one frame of realDelta seconds of real time. Refused (logged) from
    // inside a frame or a component hook.
    void runFrame(double realDelta);
    bool inFrame() const { return inFrame_; }

    // Runs frames paced by the backend until quit is requested or maxFrames
    // frames have run (0: no limit). Returns the frames run. Refused like
    // runFrame.
    std::uint64_t run(Backend& backend, std::uint64_t maxFrames = 0);
    // Ends run() after the current frame.
    void requestQuit() { quit_ = true; }

    // A backend that waits while nothing changes (a window) keeps the full
    // frame pace after this call, for the next frame at least: for work
    // polled every frame that shows nothing yet (a search running on a
    // thread, a message on its way). Safe from any thread; wakes a backend
    // that is waiting.
    static void requestFrame();
    // Whether requestFrame was called since the last call; clears it.
    static bool takeFrameRequest();
    // How a waiting backend is woken from another thread (null: none).
    static void setWaker(void (*wake)());
    bool quitRequested() const { return quit_; }

private:
    static void fire(const OwnedEvent<Engine>& hook, const char* name);
    // True, logged, when `what` is called where the loop must not be entered.
    bool reentered(const char* what) const;

    Time time_;
    TaskScheduler tasks_;
    World world_;
    SceneManager scenes_;
    bool inFrame_ = false;
    bool quit_ = false;
};

}  // namespace engine
