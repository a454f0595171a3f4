/*
 * Hands out bytes of a shared budget in strict ticket order: each reserve takes a ticket, waits
 * under the mutex until it is served and its bytes fit, and the Reservation it returns gives them
 * back through release.
 */
#include "cli/memory_budget.h"

#include <algorithm>

#include "platform/memory.h"

MemoryBudget::Reservation MemoryBudget::reserve(std::uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t myTurn = nextTurn_++;
    // Once held_ passes total_ after a lone request larger than the budget, min keeps the
    // subtraction at zero instead of wrapping; with total 100 and held 30, a request for 70 bytes
    // proceeds but one for 71 waits.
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

std::uint64_t MemoryBudget::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nextTurn_ - turn_;
}

void MemoryBudget::release(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ -= bytes;
    changed_.notify_all();
}

std::uint64_t batchMemoryBudget() {
    const std::uint64_t physical = physicalMemoryBytes();
    return physical == UINT64_MAX ? physical : physical / 2;
}
