#include "imaging/decoders/jpeg_colours.h"

#include "imaging/metadata/picture_metadata.h"
#include "imaging/pixel_layout.h"
#include "imaging/colour/press_profile.h"

namespace {

// Adobe writes CMYK inverted (0 is full ink), so each colour is its
// stored ink value scaled by the stored black, rounded to nearest.
std::uint8_t inkTimesBlack(unsigned ink, unsigned black) {
    return static_cast<std::uint8_t>((ink * black + 127) / 255);
}

// CMYK without colour management, for files whose colours are kept as
// stored (or should the press profile fail to be made): the inks are taken
// as ideal ones (each absorbs its complement, black all), the usual model
// of viewers that convert no colours.
void cmykRowByIdealInks(const JSAMPLE* cmyk, std::size_t width, std::uint8_t* bgr) {
    for (std::size_t x = 0; x < width; ++x, cmyk += cmykBytesPerPixel, bgr += bgrBytesPerPixel) {
        const unsigned black = cmyk[3];
        bgr[0] = inkTimesBlack(cmyk[2], black);
        bgr[1] = inkTimesBlack(cmyk[1], black);
        bgr[2] = inkTimesBlack(cmyk[0], black);
    }
}

// The conversion from the press profile, made once and shared: making it
// takes tens of milliseconds, as long as decoding a small picture.
std::optional<SrgbConversion> pressConversion() {
    static const std::optional<SrgbConversion> conversion =
        SrgbConversion::fromProfile(pressProfile(), PixelLayout::InvertedCmyk);
    return conversion;
}

}  // namespace

bool chooseOutputColours(jpeg_decompress_struct& decompressor) {
    switch (decompressor.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: decompressor.out_color_space = JCS_EXT_BGR; return true;
    case JCS_CMYK:
    case JCS_YCCK: decompressor.out_color_space = JCS_CMYK; return true;
    default: return false;
    }
}

std::optional<SrgbConversion> conversionOf(const jpeg_decompress_struct& decompressor, ByteView headers) {
    const Bytes profile = embeddedProfile(headers);
    if (decompressor.jpeg_color_space == JCS_GRAYSCALE && !describesGrey(profile.view())) return std::nullopt;
    if (decompressor.out_color_space != JCS_CMYK) return SrgbConversion::fromProfile(profile.view(), PixelLayout::Bgr);
    std::optional<SrgbConversion> conversion = SrgbConversion::fromProfile(profile.view(), PixelLayout::InvertedCmyk);
    if (!conversion) conversion = pressConversion();
    return conversion;
}

void cmykRowToBgr(const JSAMPLE* cmyk, std::size_t width, const std::optional<SrgbConversion>& toSrgb,
                  std::uint8_t* bgr) {
    if (toSrgb) {
        toSrgb->convert(cmyk, bgr, width);
    } else {
        cmykRowByIdealInks(cmyk, width, bgr);
    }
}
