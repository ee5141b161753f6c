/*
 * Scales a fraction to whole-percent text, working in double: 0.125 gives "13%".
 */
#include "startup/Percent.h"

#include <cmath>

std::string wholePercent(float fraction) {
    const double percent = std::round(static_cast<double>(fraction) * 100.0);
    return std::to_string(static_cast<long long>(percent)) + "%";
}
