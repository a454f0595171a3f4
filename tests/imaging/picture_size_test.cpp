// The sizes that pictures' headers announce, read before any decode.

#include <gtest/gtest.h>

#include "imaging/picture.h"
#include "imaging/formats/picture_size.h"
#include "support/bmp_icon_files.h"
#include "support/gif_pcx_files.h"
#include "support/jpeg_png_files.h"

namespace {

using FileBytes = std::vector<std::uint8_t>;

ByteView viewOf(const FileBytes& bytes) { return {bytes.data(), bytes.size()}; }

// commentLength puts a comment segment of that size before the frame header, so a size reader must
// step over it.
FileBytes jpegOf(std::int32_t width, std::int32_t height, bool progressive, std::size_t commentLength) {
    jpeg_png_files::JpegDescription jpeg;
    jpeg.width = width;
    jpeg.height = height;
    jpeg.progressive = progressive;
    jpeg.commentLength = commentLength;
    return jpeg_png_files::writeJpeg(jpeg);
}

FileBytes topDownBmp() {
    bmp_icon_files::BmpDescription bmp;
    bmp.width = 5;
    // A negative height marks rows stored with the top row first; the announced height is still 3.
    bmp.height = -3;
    bmp.pixels = bmp_icon_files::colourPattern(5, 3);
    return bmp_icon_files::writeBmp(bmp);
}

FileBytes pngOf(std::uint32_t width, std::uint32_t height) {
    jpeg_png_files::PngDescription png;
    png.width = width;
    png.height = height;
    png.colours = jpeg_png_files::PngColours::Rgb;
    png.samples = jpeg_png_files::patternSamples(width, height, 3, 8);
    return jpeg_png_files::writePng(png);
}

FileBytes pcxOf(std::int16_t width, std::int16_t height) {
    gif_pcx_files::PcxFile pcx;
    // The window runs from (2, 1) to (1 + width, height), so max - min + 1 gives back width and
    // height. For 3 x 2, xMax is 4 and yMax is 2, and the 3-pixel lines round up to 4 bytes.
    pcx.xMin = 2;
    pcx.yMin = 1;
    pcx.xMax = static_cast<std::int16_t>(1 + width);
    pcx.yMax = static_cast<std::int16_t>(height);
    pcx.bytesPerLine = static_cast<std::uint16_t>((width + 1) / 2 * 2);
    pcx.scanLines.assign(static_cast<std::size_t>(height), FileBytes(pcx.bytesPerLine, 1));
    pcx.palette.assign(256, {0, 0, 0});
    return gif_pcx_files::pcxFile(pcx);
}

FileBytes iconOf(std::vector<std::pair<std::int32_t, std::int32_t>> sizes) {
    // One 32-bit patterned image for each size given.
    bmp_icon_files::IconFileDescription icon;
    for (const auto& [width, height] : sizes) {
        bmp_icon_files::IconEntryDescription entry;
        entry.image = bmp_icon_files::patternedIconImage(width, height, 32);
        icon.entries.push_back(entry);
    }
    return bmp_icon_files::writeIconFile(icon);
}

// The announced size must match the expected one, and the decoded picture may be smaller but never
// larger. The GIF announces its 6 x 5 screen, not its 2 x 1 image.
TEST(PictureSize, EveryKindAnnouncesTheSizeItDecodesTo) {
    const struct {
        const char* name;
        FileBytes file;
        std::int64_t width;
        std::int64_t height;
    } cases[] = {
        {"bmp, top row first", topDownBmp(), 5, 3},
        {"png", pngOf(7, 4), 7, 4},
        {"jpeg", jpegOf(33, 17, false, 0), 33, 17},
        {"jpeg, a comment first", jpegOf(9, 20, false, 3000), 9, 20},
        {"progressive jpeg", jpegOf(40, 8, true, 0), 40, 8},
        {"gif, an image within its screen", gif_pcx_files::GifWriter(6, 5, gif_pcx_files::primary::colourTable)
                                                .comment("first")
                                                .image(gif_pcx_files::solidImage(2, 1, 1))
                                                .trailer()
                                                .bytes(),
         6, 5},
        {"pcx away from the origin", pcxOf(3, 2), 3, 2},
        // The larger of the two images the decoder may choose from.
        {"icon", iconOf({{16, 16}, {32, 48}}), 32, 48},
    };
    for (const auto& c : cases) {
        const std::optional<PictureSize> size = readPictureSize(viewOf(c.file));
        ASSERT_TRUE(size.has_value()) << c.name;
        EXPECT_EQ(size->width, c.width) << c.name;
        EXPECT_EQ(size->height, c.height) << c.name;
        const std::unique_ptr<Picture> picture = decodePicture(viewOf(c.file));
        ASSERT_TRUE(picture) << c.name;
        EXPECT_LE(picture->width, size->width) << c.name;
        EXPECT_LE(picture->height, size->height) << c.name;
    }
}

// The image's 9 x 3 wins over the 2 x 2 screen it exceeds.
TEST(PictureSize, AGifImageLargerThanItsScreenCounts) {
    const FileBytes gif = gif_pcx_files::GifWriter(2, 2, gif_pcx_files::primary::colourTable)
                              .image(gif_pcx_files::solidImage(9, 3, 1))
                              .trailer()
                              .bytes();
    const std::optional<PictureSize> size = readPictureSize(viewOf(gif));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 9);
    EXPECT_EQ(size->height, 3);
}

TEST(PictureSize, NothingWithoutAReadableHeader) {
    FileBytes cutJpeg = jpegOf(16, 16, false, 3000);
    cutJpeg.resize(200);  // inside the comment, before the frame header
    FileBytes cutPng = pngOf(4, 4);
    // 20 bytes keep the 8-byte signature, the first chunk's length and type and the width at
    // offset 16, but cut off the height at offset 20.
    cutPng.resize(20);
    const FileBytes words = {'h', 'e', 'l', 'l', 'o', ' ', 'y', 'o', 'u'};
    // A file that is too short to hold its size field, or that has no known signature, gives no
    // size.
    for (const FileBytes& file : {cutJpeg, cutPng, words}) EXPECT_FALSE(readPictureSize(viewOf(file)).has_value());
}

}  // namespace
