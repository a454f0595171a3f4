/*
 * Checks that stretching is smooth by default and at a 24-bit depth, nearest at 16 bits, then
 * restores the default queries.
 */
#include <gtest/gtest.h>

#include "window/display.h"

namespace {

TEST(StretchQuality, FollowsTheDisplayDepth) {
    EXPECT_EQ(stretchQuality(), StretchQuality::Smooth);
    setDisplayQueries({[] { return 16; }, nullptr});
    EXPECT_EQ(stretchQuality(), StretchQuality::Nearest);
    setDisplayQueries({[] { return 24; }, nullptr});
    EXPECT_EQ(stretchQuality(), StretchQuality::Smooth);
    setDisplayQueries({});
}

}  // namespace
