/*
 * Converts pixels described by an embedded colour profile into sRGB, choosing one of three paths.
 * fromProfile opens the profile, gives nothing when it is unreadable, does not match the layout or
 * already matches sRGB, and otherwise builds a ColourTransform. That transform holds matrix-shaper
 * tables, a grey level table, or a Little CMS transform, tried in that order. SrgbConversion
 * copies share the transform through a shared pointer, and convert dispatches on whichever member
 * is set. convertInPieces and convertPictureToSrgb spread that work over the worker pool for
 * in-place Bgr or Bgra pixels.
 */
#include "imaging/colour/colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <lcms2.h>

#include "imaging/colour/matrix_shaper.h"
#include "imaging/rows/worker_pool.h"

namespace {

// A profile Little CMS has read, closed on every path.
class OpenProfile {
public:
    // Takes ownership of a handle that may be null, as when the library cannot read the bytes;
    // copying is deleted so the profile is closed exactly once.
    explicit OpenProfile(cmsHPROFILE handle) : handle_(handle) {}
    OpenProfile(const OpenProfile&) = delete;
    OpenProfile& operator=(const OpenProfile&) = delete;
    ~OpenProfile() {
        if (handle_ != nullptr) cmsCloseProfile(handle_);
    }
    cmsHPROFILE get() const { return handle_; }

private:
    cmsHPROFILE handle_;
};

// InvertedCmyk reads through the library's reversed CMYK format, where 0 is full ink; a value
// outside the enum falls through to 3-byte BGR.
cmsUInt32Number formatOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgr: return TYPE_BGR_8;
    case PixelLayout::Bgra: return TYPE_BGRA_8;
    case PixelLayout::InvertedCmyk: return TYPE_CMYK_8_REV;
    }
    return TYPE_BGR_8;
}

// The colour space a non-grey profile must have to be accepted for the layout.
cmsColorSpaceSignature spaceOf(PixelLayout layout) {
    return layout == PixelLayout::InvertedCmyk ? cmsSigCmykData : cmsSigRgbData;
}

// Within this of sRGB's colorants (in XYZ) and curves (on 0 to 1) a profile
// converts to the same 8-bit numbers, give or take rounding.
constexpr double colorantTolerance = 0.002;
// Half an 8-bit step on the 0 to 1 scale, about 0.00196.
constexpr double curveTolerance = 0.5 / 255;

// A colorant missing from either profile counts as different, so such a profile is never taken for
// sRGB and still gets converted.
bool sameColorant(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
    const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
    return x != nullptr && y != nullptr && std::fabs(x->X - y->X) < colorantTolerance &&
           std::fabs(x->Y - y->Y) < colorantTolerance && std::fabs(x->Z - y->Z) < colorantTolerance;
}

// Compares the curves at 33 points, 0, 1/32, up to 1; one gap above curveTolerance is enough to
// differ. A missing curve counts as different. tagOfB lets a grey curve be checked against a curve
// under another tag in b.
bool sameCurve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag, cmsTagSignature tagOfB) {
    const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tagOfB));
    if (x == nullptr || y == nullptr) return false;
    for (int i = 0; i <= 32; ++i) {
        const float at = static_cast<float>(i) / 32;
        if (std::fabs(cmsEvalToneCurveFloat(x, at) - cmsEvalToneCurveFloat(y, at)) > curveTolerance) return false;
    }
    return true;
}

bool sameCurve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) { return sameCurve(a, b, tag, tag); }

bool isSrgb(cmsHPROFILE profile, cmsHPROFILE srgb) {
    // A grey profile has one curve, which is compared with sRGB's green curve.
    if (cmsGetColorSpace(profile) == cmsSigGrayData) return sameCurve(profile, srgb, cmsSigGrayTRCTag, cmsSigGreenTRCTag);
    // An RGB profile built on lookup tables is never treated as sRGB, so it always gets a
    // conversion.
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile)) return false;
    for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        if (!sameColorant(profile, srgb, tag)) return false;
    }
    for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        if (!sameCurve(profile, srgb, tag)) return false;
    }
    return true;
}

// Falls back to relative colorimetric when the profile cannot be used as input with perceptual
// intent.
cmsUInt32Number intentFor(cmsHPROFILE profile) {
    return cmsIsIntentSupported(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ? INTENT_PERCEPTUAL
                                                                                : INTENT_RELATIVE_COLORIMETRIC;
}

// A grey profile's conversion: the sRGB level of each stored level, which a
// grey picture's three equal channels each take. Little CMS's transform of
// grey to sRGB gives a neutral grey, the same in every channel.
using LevelTable = std::array<std::uint8_t, 256>;

// Sends all 256 grey levels through a single transform call and keeps the green byte of each RGB
// result. Because the output is neutral, any one channel would serve. For example, level 128 is
// read from colours[385].
std::optional<LevelTable> greyLevels(cmsHPROFILE grey, cmsHPROFILE srgb, cmsUInt32Number intent) {
    const cmsHTRANSFORM transform = cmsCreateTransform(grey, TYPE_GRAY_8, srgb, TYPE_RGB_8, intent, cmsFLAGS_NOCACHE);
    if (transform == nullptr) return std::nullopt;
    std::array<std::uint8_t, 256> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
    std::array<std::uint8_t, 3 * 256> colours{};
    cmsDoTransform(transform, levels.data(), colours.data(), 256);
    cmsDeleteTransform(transform);
    LevelTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = colours[3 * i + 1];
    return table;
}

// Grey pixels (blue, green and red alike) through the table; a pixel of
// another colour is left as it is, as a grey profile cannot describe it.
void convertGreyPixels(const LevelTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                       std::size_t bytesPerPixel) {
    // A pixel counts as grey only when its first three bytes are equal. For example, (50,50,50)
    // becomes table[50] in all three, while (50,60,50) passes unchanged. A fourth byte is copied
    // as it is.
    for (std::size_t i = 0; i < count; ++i, in += bytesPerPixel, out += bytesPerPixel) {
        const bool grey = in[0] == in[1] && in[1] == in[2];
        const std::uint8_t level = table[in[0]];
        out[0] = grey ? level : in[0];
        out[1] = grey ? level : in[1];
        out[2] = grey ? level : in[2];
        if (bytesPerPixel == 4) out[3] = in[3];
    }
}

std::size_t bytesPerPixelOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgr: return 3;
    case PixelLayout::Bgra:
    case PixelLayout::InvertedCmyk: return 4;
    }
    return 3;
}

}  // namespace

// The conversion of one profile: the tables of a matrix-shaper, a grey
// profile's levels, or else a Little CMS transform, deleted with its last
// owner. The transform is made without the library's one-pixel cache, so
// that threads may share it.
struct ColourTransform {
    // Each constructor fills exactly one of tables, greyLevels or handle, and convert checks them
    // in that order.
    ColourTransform(MatrixShaperToSrgb tables, std::size_t bytesPerPixel)
        : tables(std::move(tables)), bytesPerPixel(bytesPerPixel) {}
    ColourTransform(LevelTable greyLevels, std::size_t bytesPerPixel)
        : greyLevels(greyLevels), bytesPerPixel(bytesPerPixel) {}
    ColourTransform(cmsHTRANSFORM transform, std::size_t bytesPerPixel)
        : bytesPerPixel(bytesPerPixel), handle(transform) {}
    ColourTransform(const ColourTransform&) = delete;
    ColourTransform& operator=(const ColourTransform&) = delete;
    ~ColourTransform() {
        if (handle != nullptr) cmsDeleteTransform(handle);
    }
    std::optional<MatrixShaperToSrgb> tables;
    std::optional<LevelTable> greyLevels;
    std::size_t bytesPerPixel;  // of the pixels given in
    // Non-null only on the Little CMS path; ownership passes in from fromProfile and the
    // destructor deletes it.
    cmsHTRANSFORM handle = nullptr;
};

bool describesGrey(ByteView profile) {
    // An empty profile is answered without calling the library.
    if (profile.size == 0) return false;
    const OpenProfile source(cmsOpenProfileFromMem(profile.data, static_cast<cmsUInt32Number>(profile.size)));
    return source.get() != nullptr && cmsGetColorSpace(source.get()) == cmsSigGrayData;
}

std::optional<SrgbConversion> SrgbConversion::fromProfile(ByteView profile, PixelLayout layout) {
    if (profile.size == 0) return std::nullopt;
    const OpenProfile source(cmsOpenProfileFromMem(profile.data, static_cast<cmsUInt32Number>(profile.size)));
    if (source.get() == nullptr) return std::nullopt;
    // A grey profile with the CMYK layout is not taken as grey; the space check below then rejects
    // it.
    const bool grey = cmsGetColorSpace(source.get()) == cmsSigGrayData && layout != PixelLayout::InvertedCmyk;
    if (!grey && cmsGetColorSpace(source.get()) != spaceOf(layout)) return std::nullopt;
    const OpenProfile srgb(cmsCreate_sRGBProfile());
    // Failing to create the built-in sRGB profile also gives nothing, so callers leave the pixels
    // as they are.
    if (srgb.get() == nullptr || isSrgb(source.get(), srgb.get())) return std::nullopt;
    const cmsUInt32Number intent = intentFor(source.get());
    if (grey) {
        const std::optional<LevelTable> levels = greyLevels(source.get(), srgb.get(), intent);
        if (!levels) return std::nullopt;
        return SrgbConversion(std::make_shared<const ColourTransform>(*levels, bytesPerPixelOf(layout)));
    }
    // CMYK skips the table path. The table path can itself give nothing, for a profile with lookup
    // tables or a matrix too large for fixed point, and then Little CMS does the work.
    if (layout != PixelLayout::InvertedCmyk) {
        std::optional<MatrixShaperToSrgb> tables = MatrixShaperToSrgb::between(source.get(), srgb.get(), intent);
        if (tables) {
            return SrgbConversion(std::make_shared<const ColourTransform>(std::move(*tables), bytesPerPixelOf(layout)));
        }
    }
    // CMYK input of 4 bytes comes out as 3-byte BGR, so it cannot be converted in place. Only Bgra
    // output keeps alpha, through the copy flag.
    const cmsUInt32Number outFormat = layout == PixelLayout::Bgra ? TYPE_BGRA_8 : TYPE_BGR_8;
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (layout == PixelLayout::Bgra ? cmsFLAGS_COPY_ALPHA : 0);
    cmsHTRANSFORM transform = cmsCreateTransform(source.get(), formatOf(layout), srgb.get(), outFormat, intent, flags);
    if (transform == nullptr) return std::nullopt;
    return SrgbConversion(std::make_shared<const ColourTransform>(transform, bytesPerPixelOf(layout)));
}

SrgbConversion::SrgbConversion(std::shared_ptr<const ColourTransform> transform) : transform_(std::move(transform)) {}
SrgbConversion::SrgbConversion(const SrgbConversion&) = default;
SrgbConversion& SrgbConversion::operator=(const SrgbConversion&) = default;
SrgbConversion::SrgbConversion(SrgbConversion&&) noexcept = default;
SrgbConversion& SrgbConversion::operator=(SrgbConversion&&) noexcept = default;
SrgbConversion::~SrgbConversion() = default;

// Pictures stay below maxPicturePixels, well within the library's 32-bit
// pixel count.
void SrgbConversion::convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
    // The Little CMS branch narrows count to 32 bits.
    if (transform_->tables) {
        transform_->tables->convert(in, out, count, transform_->bytesPerPixel);
    } else if (transform_->greyLevels) {
        convertGreyPixels(*transform_->greyLevels, in, out, count, transform_->bytesPerPixel);
    } else {
        cmsDoTransform(transform_->handle, in, out, static_cast<cmsUInt32Number>(count));
    }
}

// Uses the input's bytes per pixel for both reading and writing, so it is only right for Bgr and
// Bgra.
void SrgbConversion::convertInPieces(std::uint8_t* pixels, std::size_t count) const {
    const std::size_t bytesPerPixel = transform_->bytesPerPixel;
    // Pieces of a few hundred thousand pixels keep every thread busy and
    // their start-up small.
    constexpr std::size_t pieceSize = std::size_t(1) << 18;
    // Pieces of 262144 pixels, rounded up. For example, 600000 pixels give 3 pieces, the last
    // holding 600000 − 524288 = 75712 pixels; 0 pixels give no pieces.
    const std::size_t pieces = (count + pieceSize - 1) / pieceSize;
    runPieces(pieces, [&](std::size_t i) {
        const std::size_t first = i * pieceSize;
        std::uint8_t* at = pixels + first * bytesPerPixel;
        // Each piece covers its own byte range, so pieces running at once never overlap.
        convert(at, at, std::min(pieceSize, count - first));
    });
}

void convertPictureToSrgb(Picture& picture, ByteView profile) {
    const bool bgra = picture.pixelFormat == PixelFormat::Bgra;
    // Other pixel formats are left untouched. Bottom-up row order does not matter because each
    // pixel converts on its own.
    if (!bgra && picture.pixelFormat != PixelFormat::BgrBottomUp) return;
    const PixelLayout layout = bgra ? PixelLayout::Bgra : PixelLayout::Bgr;
    const std::optional<SrgbConversion> conversion = SrgbConversion::fromProfile(profile, layout);
    if (!conversion) return;
    // The pixel count is the buffer's size divided by 3 or 4 bytes.
    conversion->convertInPieces(picture.pixels.data(), picture.pixels.size() / bytesPerPixelOf(layout));
}
