// A picture much larger than it is shown, decoded at a reduced size first.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "imaging/picture.h"
#include "support/heif_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"

namespace {

using jpeg_png_files::JpegDescription;
using FileBytes = std::vector<std::uint8_t>;

ByteView viewOf(const FileBytes& bytes) { return {bytes.data(), bytes.size()}; }

std::vector<std::uint8_t> pixelsOf(const Picture& picture) {
    return {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()};
}

FileBytes largePng() {
    jpeg_png_files::PngDescription description;
    description.width = description.height = 1000;
    description.colours = jpeg_png_files::PngColours::Grey;
    description.samples.assign(1000 * 1000, 128);
    return jpeg_png_files::writePng(description);
}

FileBytes jpegOf(std::int32_t width, std::int32_t height) {
    JpegDescription description;
    description.width = width;
    description.height = height;
    return jpeg_png_files::writeJpeg(description);
}

// A HEIC of width x height with a thumbnail of the given longer side (none
// when 0), turned as the EXIF orientation number says.
FileBytes heicOf(std::int32_t width, std::int32_t height, int thumbnailSide, int orientation = 1) {
    heif_files::HeifDescription description;
    description.pixels = webp_tiff_files::rgbaPattern(width, height, false);
    description.thumbnailSide = thumbnailSide;
    description.orientation = orientation;
    return heif_files::writeHeif(description);
}

// A file and the size of its reduced decode.
struct ReducedCase {
    const char* name;
    FileBytes file;
    std::int32_t width;  // 0: no reduced decode
    std::int32_t height;
};

// The reduced decode comes at the case's size, or comes not at all.
void expectReducedDecode(const ReducedCase& c, std::int32_t leastSide) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Picture> reduced = decodePictureReduced(viewOf(c.file), leastSide);
    if (c.width == 0) {
        EXPECT_EQ(reduced, nullptr);
        return;
    }
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->width, c.width);
    EXPECT_EQ(reduced->height, c.height);
}

// The reduced decode of each kind that has one, made upright as every
// decoded picture is; and no reduced decode where it would not pay.
TEST(ReducedDecode, ComesAtTheReducedSizeUprightOrNotAtAll) {
    const FileBytes portrait =
        metadata_files::withJpegExif(jpegOf(1700, 900), metadata_files::exifWithOrientation(6, false));
    const ReducedCase cases[] = {
        {"JPEG at 1/2", jpegOf(1700, 900), 850, 450},
        {"JPEG at 1/4", jpegOf(1700, 1700), 425, 425},
        {"JPEG turned a quarter by its EXIF", portrait, 450, 850},
        {"JPEG too small", jpegOf(1000, 800), 0, 0},
        {"WebP", webp_tiff_files::writeLossyWebP(webp_tiff_files::rgbaPattern(1000, 900, false), 80), 467, 420},
        {"WebP too small", webp_tiff_files::writeLossyWebP(webp_tiff_files::rgbaPattern(900, 800, false), 80), 0, 0},
        {"PNG, which has no reduced decode", largePng(), 0, 0},
    };
    for (const ReducedCase& c : cases) expectReducedDecode(c, 420);
}

// A HEIC or AVIF is shown first from the smallest thumbnail it carries of
// at least half the least side, turned as its picture is. The least side is
// small here, as the encoder takes its time over larger pictures.
TEST(ReducedDecode, AHeicComesByItsThumbnail) {
    if (!heif_files::canWrite(heif_files::Codec::Hevc)) GTEST_SKIP() << "no HEVC encoder here";
    constexpr std::int32_t leastSide = 100;
    const ReducedCase cases[] = {
        {"by its thumbnail", heicOf(224, 210, 64), 64, 60},
        {"turned a quarter, its thumbnail with it", heicOf(224, 210, 64, 6), 60, 64},
        {"whose thumbnail is under half the least side", heicOf(224, 210, 48), 0, 0},
        {"too small for a thumbnail to pay", heicOf(224, 190, 64), 0, 0},
        {"without a thumbnail", heicOf(224, 210, 0), 0, 0},
    };
    for (const ReducedCase& c : cases) expectReducedDecode(c, leastSide);
}

// A HEIC's thumbnail is shown in sRGB as its picture is, through the
// picture's profile, which the thumbnail's decode reads from the same
// opening of the file.
TEST(ReducedDecode, AHeicsThumbnailTakesThePicturesProfile) {
    if (!heif_files::canWrite(heif_files::Codec::Hevc)) GTEST_SKIP() << "no HEVC encoder here";
    heif_files::HeifDescription description;
    description.pixels = webp_tiff_files::rgbaPattern(224, 210, false);
    description.thumbnailSide = 64;
    description.profile = metadata_files::rgbProfile(metadata_files::RgbSpace::UnevenGammas);
    const FileBytes file = heif_files::writeHeif(description);
    const std::unique_ptr<Picture> stored = decodePictureReduced(viewOf(file), 100, {true, false});
    const std::unique_ptr<Picture> converted = decodePictureReduced(viewOf(file), 100);
    ASSERT_TRUE(stored && converted);
    const std::vector<std::uint8_t> storedBgr = metadata_files::bgrOf(pixelsOf(*stored), 4);
    const std::vector<std::uint8_t> convertedBgr = metadata_files::bgrOf(pixelsOf(*converted), 4);
    EXPECT_LE(metadata_files::largestDifference(convertedBgr,
                                                metadata_files::lcmsBgrToSrgb(description.profile, storedBgr)),
              1);
    EXPECT_GT(std::abs(converted->pixels.data()[0] - stored->pixels.data()[0]) +
                  std::abs(converted->pixels.data()[2] - stored->pixels.data()[2]),
              0);
}

// Each pixel of a reduced JPEG is the mean of the block it stands for, in
// the same colours as the exact decode.
TEST(ReducedDecode, AReducedJpegPixelIsTheMeanOfItsBlock) {
    const FileBytes file = jpegOf(1700, 900);
    const std::unique_ptr<Picture> exact = decodePicture(viewOf(file));
    const std::unique_ptr<Picture> reduced = decodePictureReduced(viewOf(file), 420);
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(reduced, nullptr);
    const auto sample = [](const Picture& picture, std::int32_t x, std::int32_t y, int channel) {
        // Jpeg pictures are 3 bytes a pixel, bottom row first.
        const std::size_t row = std::size_t(picture.height - 1 - y) * std::size_t(picture.width) * 3;
        return int(picture.pixels.data()[row + std::size_t(x) * 3 + std::size_t(channel)]);
    };
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{400, 200}, std::pair{849, 449}}) {
        for (int channel = 0; channel < 3; ++channel) {
            const int mean = (sample(*exact, 2 * x, 2 * y, channel) + sample(*exact, 2 * x + 1, 2 * y, channel) +
                              sample(*exact, 2 * x, 2 * y + 1, channel) +
                              sample(*exact, 2 * x + 1, 2 * y + 1, channel) + 2) /
                             4;
            EXPECT_NEAR(sample(*reduced, x, y, channel), mean, 3) << x << ", " << y << " channel " << channel;
        }
    }
}

}  // namespace
