#include "imaging/formats/reduced_decode_geometry.h"

#include <algorithm>
#include <utility>

namespace {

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

// The denominators of libjpeg's reduced transforms, the smallest decode first.
constexpr int jpegDenominators[] = {8, 4, 2};

// Whether the region's edges fall between whole shrunk pixels, each the
// mean of denominator x denominator pixels of the picture. A side that ends
// inside such a block would come out a fraction of a pixel longer or
// shorter, and the whole square would be drawn that much out of place.
bool alignsWith(const PictureRegion& region, int denominator) {
    return region.left % denominator == 0 && region.top % denominator == 0 && region.width % denominator == 0 &&
           region.height % denominator == 0;
}

// side x target / drawn, to the nearest pixel, and at least one.
std::int32_t scaledSide(std::int64_t side, std::int64_t target, std::int64_t drawn) {
    return static_cast<std::int32_t>(std::max<std::int64_t>((2 * side * target + drawn) / (2 * drawn), 1));
}

}  // namespace

std::int64_t jpegReducedSide(std::int64_t side, int denominator) { return (side + denominator - 1) / denominator; }

int jpegShrinkDenominator(std::int32_t width, std::int32_t height, std::int32_t edge, Fit fit, FocusPoint focus) {
    const std::int64_t side = drawnSide(width, height, fit);
    const PictureRegion region = regionDrawn(width, height, fit, focus);
    for (const int denominator : jpegDenominators) {
        if (jpegReducedSpan.spans(jpegReducedSide(side, denominator), edge) && alignsWith(region, denominator)) {
            return denominator;
        }
    }
    return 1;
}

std::optional<WebPScaling> webpScaling(std::int32_t width, std::int32_t height, std::int32_t edge, Fit fit,
                                       FocusPoint focus) {
    const std::int64_t drawn = drawnSide(width, height, fit);
    const std::int64_t target = webpReducedSpan.least(edge);
    if (drawn <= target) return std::nullopt;
    const PictureRegion region = regionDrawn(width, height, fit, focus);
    return WebPScaling{region, scaledSide(region.width, target, drawn), scaledSide(region.height, target, drawn)};
}

WebPScaling storedWebPScaling(WebPScaling scaling, bool turned) {
    if (turned) {
        std::swap(scaling.region.left, scaling.region.top);
        std::swap(scaling.region.width, scaling.region.height);
        std::swap(scaling.width, scaling.height);
    }
    scaling.region.left &= ~1;
    scaling.region.top &= ~1;
    return scaling;
}

std::optional<int> jpegReductionFor(std::int32_t width, std::int32_t height, std::int32_t leastSide) {
    if (leastSide <= 0) return std::nullopt;
    const std::int64_t shorter = std::min(width, height);
    for (const int denominator : jpegDenominators) {
        if (jpegReducedSide(shorter, denominator) >= leastSide) return denominator;
    }
    return std::nullopt;
}

// Each side at least leastSide: the longer side scales to no less than the
// shorter, which comes out at leastSide exactly.
std::optional<ReducedSize> scaledReductionFor(std::int32_t width, std::int32_t height, std::int32_t leastSide) {
    const std::int64_t shorter = std::min(width, height);
    if (leastSide <= 0 || shorter < 2 * std::int64_t(leastSide)) return std::nullopt;
    return ReducedSize{scaledSide(width, leastSide, shorter), scaledSide(height, leastSide, shorter)};
}
