/*
 * Checks that a step's float components are cut to whole numbers and that direction 0 means a
 * capture choice.
 */
#include <gtest/gtest.h>

#include "ai/PathStep.h"

TEST(PathStep, TruncatesComponentsAndDescribesItself) {
    PathStep s{4.9f, 2.2f, 64.f};
    EXPECT_EQ(s.col(), 4);
    EXPECT_EQ(s.row(), 2);
    EXPECT_EQ(s.direction(), 64);
    EXPECT_FALSE(s.isCaptureChoice());
    EXPECT_TRUE(makeStep(3, 2, 0).isCaptureChoice());
    EXPECT_EQ(describeStep(makeStep(5, 2, 4)), "(5;2;4)");
}
