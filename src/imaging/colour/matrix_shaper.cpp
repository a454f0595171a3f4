#include "imaging/colour/matrix_shaper.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

constexpr cmsTagSignature colorantTags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
constexpr cmsTagSignature curveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

// A tone curve made here, freed on every path.
class OwnedCurve {
public:
    explicit OwnedCurve(cmsToneCurve* curve) : curve_(curve) {}
    OwnedCurve(const OwnedCurve&) = delete;
    OwnedCurve& operator=(const OwnedCurve&) = delete;
    ~OwnedCurve() {
        if (curve_ != nullptr) cmsFreeToneCurve(curve_);
    }
    const cmsToneCurve* get() const { return curve_; }

private:
    cmsToneCurve* curve_;
};

// The matrix from a profile's linear red, green, blue to XYZ (D50): its
// colorants as columns.
std::optional<Matrix> primariesOf(cmsHPROFILE profile) {
    Matrix matrix{};
    for (int column = 0; column < 3; ++column) {
        const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorantTags[column]));
        if (colorant == nullptr) return std::nullopt;
        matrix[0][column] = colorant->X;
        matrix[1][column] = colorant->Y;
        matrix[2][column] = colorant->Z;
    }
    return matrix;
}

std::optional<Matrix> inverseOf(const Matrix& m) {
    Matrix cofactors{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int r1 = (row + 1) % 3, r2 = (row + 2) % 3, c1 = (column + 1) % 3, c2 = (column + 2) % 3;
            cofactors[row][column] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    }
    const double determinant = m[0][0] * cofactors[0][0] + m[0][1] * cofactors[0][1] + m[0][2] * cofactors[0][2];
    if (std::fabs(determinant) < 1e-9) return std::nullopt;
    Matrix inverse{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) inverse[row][column] = cofactors[column][row] / determinant;
    }
    return inverse;
}

Matrix product(const Matrix& a, const Matrix& b) {
    Matrix result{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int k = 0; k < 3; ++k) result[row][column] += a[row][k] * b[k][column];
        }
    }
    return result;
}

// A plain matrix-shaper for the intent: Little CMS takes lookup tables
// before the matrix and curves whenever the profile has them.
bool isPlainMatrixShaper(cmsHPROFILE profile, cmsUInt32Number intent) {
    return cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile) &&
           !cmsIsCLUT(profile, intent, LCMS_USED_AS_INPUT);
}

// Linear light is at most one, so a row whose entries' sizes add up to less
// than this sums to less than 6 in size. The lift above zero comes from the
// row that reaches lowest, which may be another: a lifted sum stays below
// 12 (12 x 2^28 in fixed point), within 32 bits unsigned though not signed.
constexpr double largestRowSize = 6;

bool fitsFixedPoint(const Matrix& matrix) {
    for (const auto& row : matrix) {
        if (!(std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]) < largestRowSize)) return false;
    }
    return true;
}

std::int32_t toFixed(double value, int fractionBits) {
    return static_cast<std::int32_t>(std::floor(value * double(std::int32_t(1) << fractionBits) + 0.5));
}

// A share lifted by the red channel's offset. A large entry's share and the
// offset together can pass 2^31, so they add up in 64 bits and are kept
// modulo 2^32: the shares of a pixel wrap back into a sum that fits.
std::uint32_t shareOf(std::int32_t entry, std::int32_t linear, std::int32_t lift) {
    return static_cast<std::uint32_t>(std::int64_t(entry) * linear + lift);
}

}  // namespace

std::optional<MatrixShaperToSrgb> MatrixShaperToSrgb::between(cmsHPROFILE source, cmsHPROFILE srgb,
                                                              cmsUInt32Number intent) {
    if (!isPlainMatrixShaper(source, intent)) return std::nullopt;
    const std::optional<Matrix> sourcePrimaries = primariesOf(source);
    const std::optional<Matrix> srgbPrimaries = primariesOf(srgb);
    if (!sourcePrimaries || !srgbPrimaries) return std::nullopt;
    const std::optional<Matrix> xyzToSrgb = inverseOf(*srgbPrimaries);
    if (!xyzToSrgb) return std::nullopt;
    const auto* srgbCurve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, cmsSigRedTRCTag));
    if (srgbCurve == nullptr) return std::nullopt;
    const OwnedCurve toSrgbCurve(cmsReverseToneCurve(srgbCurve));
    if (toSrgbCurve.get() == nullptr) return std::nullopt;

    const Matrix sourceToSrgb = product(*xyzToSrgb, *sourcePrimaries);
    if (!fitsFixedPoint(sourceToSrgb)) return std::nullopt;

    std::int32_t toSrgb[3][3];  // [sRGB channel][source channel], 1.0 as one
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            toSrgb[row][column] = toFixed(sourceToSrgb[row][column], fractionBits);
        }
    }
    // A row's sums reach below zero by at most its negative entries and
    // above it by at most its positive ones, in steps of one. The red
    // shares carry an offset that lifts every sum to zero or above, and
    // half a step that rounds it, so that the sum shifted down is an index
    // into the fine table as it is.
    std::int32_t stepsBelow = 0;
    std::int32_t stepsAbove = 0;
    for (const auto& row : toSrgb) {
        std::int32_t negative = 0;
        std::int32_t positive = 0;
        for (const std::int32_t entry : row) (entry < 0 ? negative : positive) += entry;
        stepsBelow = std::max(stepsBelow, -negative);
        stepsAbove = std::max(stepsAbove, positive);
    }
    const std::int32_t offset = stepsBelow * one + one / 2;

    MatrixShaperToSrgb conversion;
    for (int channel = 0; channel < 3; ++channel) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, curveTags[channel]));
        if (curve == nullptr) return std::nullopt;
        const std::int32_t lift = channel == 0 ? offset : 0;
        for (int level = 0; level < 256; ++level) {
            const double value = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(level / 255.0));
            const std::int32_t linear = toFixed(std::fmin(std::fmax(value, 0.0), 1.0), fractionBits);
            conversion.shares_[channel][level] = Shares{shareOf(toSrgb[0][channel], linear, lift),
                                                        shareOf(toSrgb[1][channel], linear, lift),
                                                        shareOf(toSrgb[2][channel], linear, lift), 0};
        }
    }
    std::vector<std::uint8_t> srgbLevels(std::size_t(one) + 1);
    for (std::int32_t step = 0; step <= one; ++step) {
        const auto at = static_cast<cmsFloat32Number>(double(step) / one);
        const double value = cmsEvalToneCurveFloat(toSrgbCurve.get(), at);
        const double clipped = std::fmin(std::fmax(value, 0.0), 1.0);
        srgbLevels[std::size_t(step)] = static_cast<std::uint8_t>(std::lround(clipped * 255));
    }
    // Linear values beyond 0 to 1 are out of sRGB's gamut: they clip.
    conversion.fromLinear_.resize(std::size_t(stepsBelow) + std::size_t(stepsAbove) + 1);
    for (std::size_t index = 0; index < conversion.fromLinear_.size(); ++index) {
        const std::int32_t step = std::clamp(std::int32_t(index) - stepsBelow, 0, one);
        conversion.fromLinear_[index] = srgbLevels[std::size_t(step)];
    }
    return conversion;
}

// The tables are reached through local pointers: stores through the byte
// pointer out could alias the members, which the compiler would read again
// for every pixel.
template <std::size_t bytesPerPixel>
void MatrixShaperToSrgb::convertPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
    const Shares* reds = shares_[0];
    const Shares* greens = shares_[1];
    const Shares* blues = shares_[2];
    const std::uint8_t* levels = fromLinear_.data();
    for (std::size_t i = 0; i < count; ++i, in += bytesPerPixel, out += bytesPerPixel) {
        const Shares& red = reds[in[2]];
        const Shares& green = greens[in[1]];
        const Shares& blue = blues[in[0]];
        const Shares sum = (red + green + blue) >> fractionBits;
        const std::uint8_t outRed = levels[sum[0]];
        const std::uint8_t outGreen = levels[sum[1]];
        const std::uint8_t outBlue = levels[sum[2]];
        out[0] = outBlue;
        out[1] = outGreen;
        out[2] = outRed;
        if constexpr (bytesPerPixel == 4) out[3] = in[3];
    }
}

void MatrixShaperToSrgb::convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                 std::size_t bytesPerPixel) const {
    if (bytesPerPixel == 4) {
        convertPixels<4>(in, out, count);
    } else {
        convertPixels<3>(in, out, count);
    }
}
