/*
 * Picks a smaller size to decode a large picture at: a JPEG denominator of 8, 4 or 2, or a freely
 * scaled size, with each side kept at least leastSide.
 */
#include "imaging/reduced_size.h"

#include <algorithm>

namespace {

// Division rounded up: a side of 1001 over 8 gives 126.
std::int64_t reducedSide(std::int64_t side, int denominator) { return (side + denominator - 1) / denominator; }

}  // namespace

std::optional<int> jpegReductionFor(std::int32_t width, std::int32_t height, std::int32_t leastSide) {
    if (leastSide <= 0) return std::nullopt;
    const std::int64_t shorter = std::min(width, height);
    // The largest denominator is tried first. For 4000 x 3000 and leastSide 400, 3000 / 8 rounds
    // up to 375, too small, and 3000 / 4 is 750, so 4 is chosen.
    for (const int denominator : {8, 4, 2}) {
        if (reducedSide(shorter, denominator) >= leastSide) return denominator;
    }
    return std::nullopt;
}

std::optional<ReducedSize> scaledReductionFor(std::int32_t width, std::int32_t height, std::int32_t leastSide) {
    const std::int64_t shorter = std::min(width, height);
    if (leastSide <= 0 || shorter < 2 * std::int64_t(leastSide)) return std::nullopt;
    // side x leastSide / shorter, to the nearest pixel; never below leastSide.
    const auto scaled = [&](std::int64_t side) {
        // This rounds side x leastSide / shorter to the nearest pixel. For 3000 x 2000 and
        // leastSide 500, the width is 3002000 / 4000, which is 750, and the height 2002000 / 4000,
        // which is 500. The arithmetic is done in int64, so 2 x side x leastSide cannot overflow.
        return static_cast<std::int32_t>(std::max<std::int64_t>((2 * side * leastSide + shorter) / (2 * shorter),
                                                                leastSide));
    };
    return ReducedSize{scaled(width), scaled(height)};
}
