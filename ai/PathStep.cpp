/*
 * Formats one step as text, its values truncated to whole numbers.
 */
#include "ai/PathStep.h"

std::string describeStep(const PathStep& step) {
    return "(" + std::to_string(step.col()) + ";" + std::to_string(step.row()) + ";" +
           std::to_string(step.direction()) + ")";
}
