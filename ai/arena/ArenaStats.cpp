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
    // The spread of one game's score around the mean, and the mean's.
    const double var =
        (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
    const double margin = kZ * std::sqrt(var / n);
    e.score = s;
    e.elo = eloOfScore(s);
    e.low = eloOfScore(s - margin);
    e.high = eloOfScore(s + margin);
    // Every game won (or lost) has no spread to measure; the bound is then
    // Wilson's, the score whose interval would just reach 1 (or 0).
    if (wins == n) e.low = eloOfScore(n / (n + kZ * kZ));
    if (losses == n) e.high = eloOfScore(kZ * kZ / (n + kZ * kZ));
    return e;
}

std::string eloText(const EloEstimate& e) {
    return signedText(e.elo) + " [" + signedText(e.low) + ", " + signedText(e.high) + "]";
}
