#pragma once
// General random generator. Seeded from the clock unless seeded by hand
// (tests). Not for anything secret.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    Random();  // seeded from the clock
    explicit Random(std::uint64_t seed) : gen_(seed) {}

    // The generator the game uses by default.
    static Random& global();

    void seed(std::uint64_t seed) { gen_.seed(seed); }
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included.
    float range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive);
    // Uniform integer in [min, max], both ends included; min when max < min.
    int rangeInclusive(int min, int max);

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
