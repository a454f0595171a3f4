/*
 * Grants memory first come, first served: reserve takes a ticket, then waits for its turn and for
 * room beside what is held; release returns bytes and wakes the waiters.
 */
#include "cli/batch_memory.h"

#include <unistd.h>

#include <algorithm>

MemoryBudget::Reservation MemoryBudget::reserve(std::uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t myTurn = nextTurn_++;
    // With nothing held, any request goes through, even one above the total; min keeps the
    // subtraction from wrapping when held_ exceeds total_.
    changed_.wait(lock, [&] { return turn_ == myTurn && (held_ == 0 || bytes <= total_ - std::min(held_, total_)); });
    held_ += bytes;
    ++turn_;
    changed_.notify_all();
    return Reservation(*this, bytes);
}

std::uint64_t MemoryBudget::held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void MemoryBudget::release(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ -= bytes;
    changed_.notify_all();
}

std::uint64_t batchMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}
