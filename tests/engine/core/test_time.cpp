/*
 * Checks the engine's clock: how frame deltas become game time and fixed steps, how the time scale
 * affects both, and what the clock reads inside a step. Each test feeds hand-picked deltas to
 * runFrame on its own engine and compares the totals afterwards. A probe component copies the
 * clock during every fixed step, because those readings are gone once the frame is over.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/Engine.h"

namespace {

// Sees the clock from inside the fixed steps, as game code does.
class StepProbe : public engine::Component {
public:
    std::uint64_t steps = 0;
    std::vector<double> stepDeltas, stepTimes;

protected:
    void fixedUpdate() override {
        ++steps;
        stepDeltas.push_back(time().deltaTime());
        stepTimes.push_back(time().time());
    }
};

struct FixedStepCase {
    const char* name;
    // One frame is run per entry, and the frame count must equal the number of entries, so a
    // negative delta still counts as a frame.
    std::vector<double> deltas;
    double timeScale;
    std::uint64_t expectedSteps;
    double expectedGameTime;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FixedStepCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedSteps : public ::testing::TestWithParam<FixedStepCase> {};

// Steps are whole multiples of 0.02 s of scaled time. Three frames of 0.015 s make 0.045 s, so 2
// steps; a stall cut to a third of a second makes 16. The step length stays 0.02 whatever the
// scale.
TEST_P(FixedSteps, AccumulateGameTime) {
    const auto& c = GetParam();
    engine::Engine eng;
    auto& probe = engine::GameObject::create("probe").addComponent<StepProbe>();
    engine::Time& t = eng.time();
    t.setTimeScale(c.timeScale);
    for (double d : c.deltas) eng.runFrame(d);
    EXPECT_EQ(probe.steps, c.expectedSteps);
    for (double d : probe.stepDeltas) EXPECT_DOUBLE_EQ(d, 0.02);
    EXPECT_EQ(t.fixedStepCount(), c.expectedSteps);
    EXPECT_NEAR(t.time(), c.expectedGameTime, 1e-9);
    EXPECT_EQ(t.frameCount(), c.deltas.size());
}

INSTANTIATE_TEST_SUITE_P(
    Time, FixedSteps,
    ::testing::Values(
        // 60 frames of 1/60 s add up to a hair under 1 s; still 50 steps.
        FixedStepCase{"sixtyFramesOfOneSixtieth", std::vector<double>(60, 1.0 / 60.0), 1, 50, 1.0},
        FixedStepCase{"oneLongFrame", {0.1}, 1, 5, 0.1},
        FixedStepCase{"shortFramesCarryOver", {0.015, 0.015, 0.015}, 1, 2, 0.045},
        FixedStepCase{"halfSpeed", {0.1, 0.1}, 0.5, 5, 0.1},
        FixedStepCase{"pausedAtScale0", {0.1, 0.1}, 0, 0, 0},
        // A stalled frame counts for at most a third of a second of game time.
        FixedStepCase{"stallIsCapped", {5.0}, 1, 16, 1.0 / 3.0},
        FixedStepCase{"negativeDeltaIgnored", {-1.0, 0.02}, 1, 1, 0.02}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Time, ScaleStopsGameTimeButNotRealTime) {
    engine::Engine eng;
    engine::Time& t = eng.time();
    eng.runFrame(0.1);
    t.setTimeScale(0);
    eng.runFrame(0.1);
    EXPECT_DOUBLE_EQ(t.deltaTime(), 0);
    EXPECT_DOUBLE_EQ(t.unscaledDeltaTime(), 0.1);
    EXPECT_NEAR(t.time(), 0.1, 1e-12);
    EXPECT_NEAR(t.unscaledTime(), 0.2, 1e-12);
    t.setTimeScale(-3);
    EXPECT_EQ(t.timeScale(), 0) << "negative scales are clamped";
}

// A frame of 0.05 s holds steps ending at 0.02 and 0.04. After the frame the clock must be back on
// frame time, 0.05, with the 0.01 s rest not yet stepped.
TEST(Time, InsideAFixedStepTimeReportsTheFixedClock) {
    engine::Engine eng;
    auto& probe = engine::GameObject::create("probe").addComponent<StepProbe>();
    eng.runFrame(0.05);
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(probe.stepTimes.size(), 2u);
    EXPECT_NEAR(probe.stepTimes[0], 0.02, 1e-12);
    EXPECT_NEAR(probe.stepTimes[1], 0.04, 1e-12);
    const engine::Time& t = eng.time();
    EXPECT_FALSE(t.inFixedStep());
    EXPECT_NEAR(t.time(), 0.05, 1e-12);
    EXPECT_NEAR(t.deltaTime(), 0.05, 1e-12);
}

}  // namespace
