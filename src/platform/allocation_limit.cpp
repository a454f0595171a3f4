#include "platform/memory.h"

#include <cstdint>

// A build may set a ceiling of its own on one request: the fuzz build
// does, beside its smaller picture limit.
#ifndef SQUAREPIC_LARGEST_REQUEST_BYTES
#define SQUAREPIC_LARGEST_REQUEST_BYTES UINT64_MAX
#endif

namespace {

constexpr std::uint64_t largestConfiguredRequest = SQUAREPIC_LARGEST_REQUEST_BYTES;

}  // namespace

std::uint64_t largestRequestBytes() {
    // Half of the machine: one request must leave room for the rest of the
    // program and for the other buffers of the same drawing.
    const std::uint64_t half = physicalMemoryBytes() / 2;
    return half < largestConfiguredRequest ? half : largestConfiguredRequest;
}

bool memoryCanHold(std::size_t bytes) { return static_cast<std::uint64_t>(bytes) <= largestRequestBytes(); }
