#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "actions/actions.h"
#include "actions/busy_work.h"
#include "support/fake_host.h"

namespace {

class BusyWork : public testing::Test {
protected:
    void SetUp() override { openWindow(host_, actionHandlers()); }
    void TearDown() override { raiseWindowDestroying(); }

    FakeHost& host_ = freshFakeHost();
};

TEST_F(BusyWork, ShortWorkLeavesThePointerAlone) {
    bool done = false;
    runShowingBusy([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(host_.busyPointerChanges.empty());
}

// Long work that ends in failure shows the busy pointer and puts it back
// all the same: failures are values, and the pointer follows the work's end.
TEST_F(BusyWork, LongWorkShowsTheBusyPointerUntilItEnds) {
    bool failed = false;
    std::thread::id worker;
    runShowingBusy([&] {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(busyPointerDelay + std::chrono::milliseconds(150));
        failed = true;
    });
    EXPECT_TRUE(failed);
    EXPECT_NE(worker, std::this_thread::get_id());  // the waiting thread is free to show the pointer
    EXPECT_EQ(host_.busyPointerChanges, (std::vector<bool>{true, false}));
}

}  // namespace
