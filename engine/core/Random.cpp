/*
 * Turns the output of a 64-bit Mersenne Twister into floats and bounded integers; the float range
 * scales value(), while the integer ranges sample the generator directly.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace engine {
namespace {
// 2^24 + 1 evenly spaced values from 0 to 1: exactly representable floats,
// both ends reachable.
constexpr std::uint64_t kSteps = 1u << 24;
}  // namespace

Random::Random()
    : gen_(static_cast<std::uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

Random& Random::global() {
    static Random r;
    return r;
}

float Random::value() {
    std::uniform_int_distribution<std::uint64_t> d(0, kSteps);
    return static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
}

float Random::range(float min, float max) {
    return min + value() * (max - min);
}

int Random::range(int min, int maxExclusive) {
    // The distribution needs a lower bound no greater than its upper one. Past this test
    // maxExclusive - 1 cannot overflow, and (3, 6) yields 3, 4 or 5.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(gen_);
}

int Random::rangeInclusive(int min, int max) {
    if (max < min) return min;
    return std::uniform_int_distribution<int>(min, max)(gen_);
}

}  // namespace engine
