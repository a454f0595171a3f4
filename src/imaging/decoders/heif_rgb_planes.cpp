#include "imaging/decoders/heif_rgb_planes.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include "imaging/limits.h"
#include "imaging/rows/worker_pool.h"

namespace {

// Where floats are computed in a wider format the sums round otherwise
// than libheif's; the conversion is then left to libheif.
constexpr bool floatsAreSinglePrecision = FLT_EVAL_METHOD == 0;

// How much of each chroma difference goes into red, green and blue.
struct Coefficients {
    float redFromCr = 0;
    float greenFromCb = 0;
    float greenFromCr = 0;
    float blueFromCb = 0;
};

// From the weights of red and blue in luma, in single precision and in
// the order of operations libheif 1.15 uses, so that every coefficient
// rounds to the same float.
Coefficients fromLumaWeights(float red, float blue) {
    const float two = 2;
    const float denominator = blue + red - 1;
    return Coefficients{two * (1 - red), two * blue * (1 - blue) / denominator, two * red * (1 - red) / denominator,
                        two * (1 - blue)};
}

std::optional<Coefficients> coefficientsOf(std::uint16_t matrix) {
    switch (matrix) {
        case 1: return fromLumaWeights(0.2126f, 0.0722f);
        // libheif's fixed BT.601 coefficients, for a matrix it is not told.
        case 2: return Coefficients{1.402f, -0.344136f, -0.714136f, 1.772f};
        case 5:
        case 6: return fromLumaWeights(0.299f, 0.114f);
        default: return std::nullopt;
    }
}

// Each sample's share of the sums, one entry a sample value: luma as a
// level, chroma times its coefficient. Limited range is stretched by
// libheif's own rounded factors.
struct Terms {
    std::array<float, 256> luma;
    std::array<float, 256> redFromCr, greenFromCb, greenFromCr, blueFromCb;
};

Terms termsOf(const Coefficients& coefficients, bool fullRange) {
    Terms terms{};
    for (int sample = 0; sample < 256; ++sample) {
        const float level = static_cast<float>(sample);
        const float chroma = static_cast<float>(sample - 128);
        const float stretchedChroma = fullRange ? chroma : chroma * 1.1429f;
        terms.luma[sample] = fullRange ? level : (level - 16.0f) * 1.1689f;
        terms.redFromCr[sample] = coefficients.redFromCr * stretchedChroma;
        terms.greenFromCb[sample] = coefficients.greenFromCb * stretchedChroma;
        terms.greenFromCr[sample] = coefficients.greenFromCr * stretchedChroma;
        terms.blueFromCb[sample] = coefficients.blueFromCb * stretchedChroma;
    }
    return terms;
}

// Rounds half up by truncating, as libheif does, then clamps to a byte.
std::uint8_t levelOf(float value) {
    const long rounded = static_cast<long>(value + 0.5f);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0L, 255L));
}

std::int64_t chromaSide(std::int64_t side, int shift) { return ((side - 1) >> shift) + 1; }

// Whether the plane's rows are at least width by height, stride apart, and
// all of them within the address space.
bool holds(const std::uint8_t* rows, std::int64_t planeWidth, std::int64_t planeHeight, std::int64_t stride,
           std::int64_t width, std::int64_t height) {
    std::size_t bytes = 0;
    return rows != nullptr && width > 0 && height > 0 && planeWidth >= width && planeHeight >= height &&
           stride >= width &&
           multiplySizes(static_cast<std::size_t>(stride), static_cast<std::size_t>(height), bytes);
}

bool holds(const PlaneView& plane, std::int64_t width, std::int64_t height) {
    return holds(plane.rows, plane.width, plane.height, plane.stride, width, height);
}

bool holds(const PlaneTarget& plane, std::int64_t width, std::int64_t height) {
    return holds(plane.rows, plane.width, plane.height, plane.stride, width, height);
}

bool fits(const YcbcrPlanes& from, const RgbPlanes& to) {
    const std::int64_t width = from.luma.width;
    const std::int64_t height = from.luma.height;
    if (from.chromaShiftX < 0 || from.chromaShiftX > 1 || from.chromaShiftY < 0 || from.chromaShiftY > 1) return false;
    const std::int64_t chromaWidth = width > 0 ? chromaSide(width, from.chromaShiftX) : 0;
    const std::int64_t chromaHeight = height > 0 ? chromaSide(height, from.chromaShiftY) : 0;
    return holds(from.luma, width, height) && holds(from.cb, chromaWidth, chromaHeight) &&
           holds(from.cr, chromaWidth, chromaHeight) && holds(to.red, width, height) &&
           holds(to.green, width, height) && holds(to.blue, width, height);
}

const std::uint8_t* rowOf(const PlaneView& plane, std::int64_t y) {
    return plane.rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.stride);
}

std::uint8_t* rowOf(const PlaneTarget& plane, std::int64_t y) {
    return plane.rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.stride);
}

void convertRow(const Terms& terms, const YcbcrPlanes& from, const RgbPlanes& to, std::int64_t y) {
    const std::uint8_t* luma = rowOf(from.luma, y);
    const std::uint8_t* cb = rowOf(from.cb, y >> from.chromaShiftY);
    const std::uint8_t* cr = rowOf(from.cr, y >> from.chromaShiftY);
    std::uint8_t* red = rowOf(to.red, y);
    std::uint8_t* green = rowOf(to.green, y);
    std::uint8_t* blue = rowOf(to.blue, y);
    const int shift = from.chromaShiftX;
    for (std::int64_t x = 0; x < from.luma.width; ++x) {
        const float level = terms.luma[luma[x]];
        const std::uint8_t blueDifference = cb[x >> shift];
        const std::uint8_t redDifference = cr[x >> shift];
        red[x] = levelOf(level + terms.redFromCr[redDifference]);
        green[x] = levelOf(level + terms.greenFromCb[blueDifference] + terms.greenFromCr[redDifference]);
        blue[x] = levelOf(level + terms.blueFromCb[blueDifference]);
    }
}

// Pieces a thread: enough that threads finishing early take more.
constexpr std::size_t piecesPerThread = 4;

}  // namespace

bool convertsExactly(const YcbcrColours& colours) {
    return floatsAreSinglePrecision && coefficientsOf(colours.matrix).has_value();
}

bool convertToRgbPlanes(const YcbcrPlanes& from, const YcbcrColours& colours, const RgbPlanes& to) {
    const std::optional<Coefficients> coefficients = coefficientsOf(colours.matrix);
    if (!floatsAreSinglePrecision || !coefficients || !fits(from, to)) return false;
    const Terms terms = termsOf(*coefficients, colours.fullRange);
    const auto height = static_cast<std::size_t>(from.luma.height);
    const std::size_t pieces = std::min(height, poolThreadCount() * piecesPerThread);
    runPieces(pieces, [&](std::size_t piece) {
        const std::size_t end = (piece + 1) * height / pieces;
        for (std::size_t y = piece * height / pieces; y < end; ++y) {
            convertRow(terms, from, to, static_cast<std::int64_t>(y));
        }
    });
    return true;
}
