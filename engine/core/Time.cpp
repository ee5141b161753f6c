#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
namespace {
// Float sums of 1/60 s deltas fall a hair short of the step they should
// reach; a nanosecond of slack keeps step counts exact.
constexpr double kSlack = 1e-9;
}  // namespace

void Time::setFixedDeltaTime(double seconds) {
    if (seconds > 0) fixedDelta_ = seconds;
}

void Time::setTimeScale(double scale) {
    scale_ = std::max(0.0, scale);
}

void Time::setMaximumDeltaTime(double seconds) {
    if (seconds > 0) maxDelta_ = seconds;
}

void Time::beginFrame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    ++frames_;
    unscaledDelta_ = realDelta;
    unscaledTime_ += realDelta;
    delta_ = std::min(realDelta, maxDelta_) * scale_;
    time_ += delta_;
}

bool Time::beginFixedStep() {
    if (fixedTime_ + fixedDelta_ > time_ + kSlack) return false;
    fixedTime_ += fixedDelta_;
    ++fixedSteps_;
    inFixedStep_ = true;
    return true;
}

void Time::endFixedStep() {
    inFixedStep_ = false;
}

}  // namespace engine
