#pragma once

#include <cstdint>

// How much larger than the square a reduced decode must stay on the sides
// the fit draws from, as a fraction of the square's edge. The square's area
// average then spans that many decoded pixels with each of its own, so the
// means the decoder makes weigh the picture nearly as its own pixels would:
// the square differs from that of the exact decode only in its last bits.
// Measured over sizes, chroma samplings and fits, a JPEG's DCT-scaled
// decode keeps that at 7/4 of the square; a lossy WebP, whose library
// scales its chroma before converting it, needs twice the square.
struct ReducedSpan {
    std::int64_t numerator = 1;
    std::int64_t denominator = 1;

    // Whether a decoded side of the given length is long enough.
    constexpr bool spans(std::int64_t decodedSide, std::int32_t edge) const {
        return decodedSide * denominator >= std::int64_t(edge) * numerator;
    }

    // The shortest decoded side that is, rounded up.
    constexpr std::int64_t least(std::int32_t edge) const {
        return (std::int64_t(edge) * numerator + denominator - 1) / denominator;
    }
};

constexpr ReducedSpan jpegReducedSpan{7, 4};
constexpr ReducedSpan webpReducedSpan{2, 1};
