#include "ai/arena/ArenaStats.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kZ = 1.959963984540054;  // the two-sided 95 % point of the normal law
constexpr double kInf = std::numeric_limits<double>::infinity();

double eloOfScore(double s) {
    if (s <= 0) return -kInf;
    if (s >= 1) return kInf;
    return -400.0 * std::log10(1.0 / s - 1.0);
}

std::string signedText(double v) {
    if (std::isinf(v)) return v > 0 ? "+inf" : "-inf";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.0f", v);
    return buf;
}

}  // namespace

EloEstimate eloEstimate(int wins, int draws, int losses) {
    EloEstimate e;
    const double n = double(wins) + draws + losses;
    if (n <= 0) {
        e.low = -kInf;
        e.high = kInf;
        return e;
    }
    const double s = (wins + 0.5 * draws) / n;
    e.score = s;
    e.elo = eloOfScore(s);
    // Wilson's score interval on the fraction of points, in every case. An
    // interval of s +- 1.96 sd shrinks to nothing at a perfect score (no
    // spread to measure), so a series with one draw more could get a higher
    // lower bound than the perfect one; Wilson's bounds grow with s at a
    // given N, and the spread they assume, s (1 - s), is the largest a score
    // of s can have, draws or not.
    const double z2 = kZ * kZ;
    const double shrink = 1 + z2 / n;
    const double centre = (s + z2 / (2 * n)) / shrink;
    const double half = kZ * std::sqrt(s * (1 - s) / n + z2 / (4 * n * n)) / shrink;
    e.low = s <= 0 ? -kInf : eloOfScore(centre - half);
    e.high = s >= 1 ? kInf : eloOfScore(centre + half);
    return e;
}

std::string eloText(const EloEstimate& e) {
    return signedText(e.elo) + " [" + signedText(e.low) + ", " + signedText(e.high) + "]";
}
