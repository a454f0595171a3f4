#include "imaging/memory_budget.h"

#include <cstdint>

#if defined(__unix__)
#include <unistd.h>
#endif

// A build may set a ceiling of its own on one request: the fuzz build
// does, beside its smaller picture limit.
#ifndef SQUAREPIC_LARGEST_REQUEST_BYTES
#define SQUAREPIC_LARGEST_REQUEST_BYTES UINT64_MAX
#endif

namespace {

constexpr std::uint64_t largestConfiguredRequest = SQUAREPIC_LARGEST_REQUEST_BYTES;

std::uint64_t physicalMemory() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
    // Elsewhere the allocator itself refuses what it cannot give.
    return UINT64_MAX;
}

}  // namespace

bool memoryCanHold(std::size_t bytes) {
    // Half of the machine: one request must leave room for the rest of the
    // program and for the other buffers of the same drawing.
    const std::uint64_t half = physicalMemory() / 2;
    const std::uint64_t largest = half < largestConfiguredRequest ? half : largestConfiguredRequest;
    return static_cast<std::uint64_t>(bytes) <= largest;
}
