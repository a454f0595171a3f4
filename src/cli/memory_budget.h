#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The memory that a batch's workers share. Each worker reserves what its
// file will cost before it decodes, and waits until the bytes are free, so
// large pictures wait their turn instead of making the machine swap or
// the allocations fail. Turns are taken in the order asked, so a large
// picture is never passed over for ever by small ones; a request larger
// than the whole budget waits until nothing else is held, then runs alone.
class MemoryBudget {
public:
    // Releases its bytes when it goes.
    class Reservation {
    public:
        Reservation(MemoryBudget& budget, std::uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        Reservation(Reservation&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
            other.budget_ = nullptr;
        }
        Reservation& operator=(Reservation&&) = delete;
        ~Reservation() {
            if (budget_ != nullptr) budget_->release(bytes_);
        }

    private:
        MemoryBudget* budget_;
        std::uint64_t bytes_;
    };

    explicit MemoryBudget(std::uint64_t total) : total_(total) {}

    // Waits for this caller's turn and for the bytes.
    Reservation reserve(std::uint64_t bytes);

    std::uint64_t held() const;
    // The callers that wait for their reservation.
    std::uint64_t waiting() const;

private:
    void release(std::uint64_t bytes);

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t held_ = 0;
    std::uint64_t nextTurn_ = 0;  // given to the next caller
    std::uint64_t turn_ = 0;      // the caller served now
};

// Half of the machine's memory, as for any single buffer: the rest is left
// to the program, the system and whatever else runs.
std::uint64_t batchMemoryBudget();
