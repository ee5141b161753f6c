#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"

namespace {

struct FixedStepCase {
    const char* name;
    std::vector<double> deltas;
    double timeScale;
    std::uint64_t expectedSteps;
    double expectedGameTime;
};

class FixedSteps : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedSteps, AccumulateGameTime) {
    const auto& c = GetParam();
    engine::Time t;
    t.setTimeScale(c.timeScale);
    std::uint64_t steps = 0;
    for (double d : c.deltas) {
        t.beginFrame(d);
        while (t.beginFixedStep()) {
            ++steps;
            EXPECT_DOUBLE_EQ(t.deltaTime(), 0.02);
            t.endFixedStep();
        }
    }
    EXPECT_EQ(steps, c.expectedSteps);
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
    engine::Time t;
    t.beginFrame(0.1);
    t.setTimeScale(0);
    t.beginFrame(0.1);
    EXPECT_DOUBLE_EQ(t.deltaTime(), 0);
    EXPECT_DOUBLE_EQ(t.unscaledDeltaTime(), 0.1);
    EXPECT_NEAR(t.time(), 0.1, 1e-12);
    EXPECT_NEAR(t.unscaledTime(), 0.2, 1e-12);
    t.setTimeScale(-3);
    EXPECT_EQ(t.timeScale(), 0) << "negative scales are clamped";
}

TEST(Time, InsideAFixedStepTimeReportsTheFixedClock) {
    engine::Time t;
    t.beginFrame(0.05);
    ASSERT_TRUE(t.beginFixedStep());
    EXPECT_NEAR(t.time(), 0.02, 1e-12);
    t.endFixedStep();
    EXPECT_NEAR(t.time(), 0.05, 1e-12);
    EXPECT_NEAR(t.deltaTime(), 0.05, 1e-12);
}

}  // namespace
