#pragma once
// Progress fractions as the loading lines show them.
#include <string>

// 0.5 -> "50%": a whole percentage, halves rounded up.
std::string wholePercent(float fraction);
