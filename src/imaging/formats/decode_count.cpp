#include "imaging/formats/decode_count.h"

#include <atomic>

namespace {

// Decodes run on the user-interface thread, the background thread and the
// batch's workers; only the total matters, so no order is asked for.
std::atomic<std::uint64_t> begun{0};

}  // namespace

std::uint64_t decodesBegun() { return begun.load(std::memory_order_relaxed); }

void countDecodeBegun() { begun.fetch_add(1, std::memory_order_relaxed); }
