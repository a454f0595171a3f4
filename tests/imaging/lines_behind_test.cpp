// Work that follows a producer of lines: each finished line worked on once,
// in order, and all of them once the producer waits for it.

#include <vector>

#include <gtest/gtest.h>

#include "imaging/rows/lines_behind.h"

namespace {

TEST(LinesBehind, WorksOnEveryFinishedLineOnceInOrder) {
    std::vector<int> times(40, 0);
    std::int32_t expectedFirst = 0;
    bool inOrder = true;
    {
        LinesBehind follower([&](std::int32_t first, std::int32_t end) {
            inOrder = inOrder && first == expectedFirst && end > first;
            expectedFirst = end;
            for (std::int32_t line = first; line < end; ++line) ++times[std::size_t(line)];
        });
        for (const std::int32_t end : {3, 7, 7, 16, 39, 40}) follower.finishedUpTo(end);
        follower.waitUntilCaughtUp();
        EXPECT_EQ(times, std::vector<int>(40, 1));
        EXPECT_TRUE(inOrder);
        follower.finishedUpTo(40);
        follower.waitUntilCaughtUp();
    }
    EXPECT_EQ(times, std::vector<int>(40, 1));
}

}  // namespace
