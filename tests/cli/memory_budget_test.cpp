// The memory budget that a batch's workers share.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "cli/memory_budget.h"

namespace {

// Long enough for a waiting thread to have gone ahead, were it let.
constexpr auto settle = std::chrono::milliseconds(100);

// Reserves bytes on a thread of its own and holds them until released.
class Reserver {
public:
    Reserver(MemoryBudget& budget, std::uint64_t bytes)
        : thread_([this, &budget, bytes] {
              const MemoryBudget::Reservation reservation = budget.reserve(bytes);
              granted_ = true;
              while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }) {}
    ~Reserver() {
        released_ = true;
        thread_.join();
    }
    bool granted() const { return granted_; }
    void release() { released_ = true; }
    void waitUntilGranted() const {
        while (!granted_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::atomic<bool> granted_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

TEST(MemoryBudget, ARequestWaitsUntilItsBytesAreFree) {
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Reservation> held(budget.reserve(60));
    Reserver waiting(budget, 50);
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(waiting.granted());
    held.reset();
    waiting.waitUntilGranted();
    EXPECT_EQ(budget.held(), 50u);
}

TEST(MemoryBudget, ARequestLargerThanTheBudgetRunsAlone) {
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Reservation> small(budget.reserve(10));
    Reserver huge(budget, 500);
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(huge.granted());
    small.reset();
    huge.waitUntilGranted();
    // Nothing more is given while it runs.
    Reserver next(budget, 1);
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(next.granted());
    huge.release();
    next.waitUntilGranted();
}

TEST(MemoryBudget, SmallRequestsDoNotPassALargeOneThatWaits) {
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Reservation> held(budget.reserve(60));
    Reserver large(budget, 80);
    std::this_thread::sleep_for(settle);
    Reserver small(budget, 10);  // would fit beside the 60
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(small.granted());
    held.reset();
    large.waitUntilGranted();
    small.waitUntilGranted();
    EXPECT_EQ(budget.held(), 90u);
}

}  // namespace
