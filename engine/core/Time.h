#pragma once
// Frame clock of the engine.
//
// Game time advances by the real frame delta times the time scale, so a time
// scale of 0 stands game time and fixed steps still while real (unscaled)
// time goes on. The main loop feeds the real delta of each frame; tests drive
// it by hand through Engine::runFrame, so nothing here reads the wall clock.
// During a fixed step, time() and deltaTime() report the fixed-step clock.
#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr double kDefaultFixedDelta = 0.02;         // 50 steps per second of game time
    static constexpr double kDefaultMaximumDelta = 1.0 / 3.0;  // caps game time per frame

    // Game time: seconds since start, scaled, frozen at time scale 0.
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    // Game seconds of this frame (the fixed delta inside a fixed step).
    double deltaTime() const { return inFixedStep_ ? fixedDelta_ : delta_; }
    // Real time since start as fed by the loop, never scaled.
    double unscaledTime() const { return unscaledTime_; }
    double realtimeSinceStartup() const { return unscaledTime_; }
    double unscaledDeltaTime() const { return unscaledDelta_; }

    double fixedDeltaTime() const { return fixedDelta_; }
    void setFixedDeltaTime(double seconds);
    // Game time reached by the fixed steps run so far.
    double fixedTime() const { return fixedTime_; }
    std::uint64_t fixedStepCount() const { return fixedSteps_; }
    bool inFixedStep() const { return inFixedStep_; }

    double timeScale() const { return scale_; }
    // Negative values are clamped to 0.
    void setTimeScale(double scale);

    double maximumDeltaTime() const { return maxDelta_; }
    void setMaximumDeltaTime(double seconds);

    // Frames begun so far; the first frame is frame 1.
    std::uint64_t frameCount() const { return frames_; }

private:
    // Only the main loop moves the clock; everyone else reads it.
    friend class Engine;
    void beginFrame(double realDelta);
    // True while another fixed step is due; each call that returns true
    // enters that step until endFixedStep().
    bool beginFixedStep();
    void endFixedStep();

    double time_ = 0, delta_ = 0;
    double unscaledTime_ = 0, unscaledDelta_ = 0;
    double fixedDelta_ = kDefaultFixedDelta, fixedTime_ = 0;
    double scale_ = 1, maxDelta_ = kDefaultMaximumDelta;
    std::uint64_t frames_ = 0, fixedSteps_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
