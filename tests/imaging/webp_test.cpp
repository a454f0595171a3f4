// The WebP decoder against libwebp's own decode and the pixels the files
// were made from; damaged and hostile files.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <webp/decode.h>

#include "imaging/decoders/decoders.h"
#include "imaging/formats/picture_size.h"
#include "support/webp_tiff_files.h"

namespace {

using webp_tiff_files::FileBytes;
using webp_tiff_files::RgbaPixels;

ByteView viewOf(const FileBytes& bytes) { return {bytes.data(), bytes.size()}; }

// The pixels as the decoder lays them out: blue, green, red, alpha.
std::vector<std::uint8_t> asBgra(const RgbaPixels& pixels) {
    // Copies the samples and swaps bytes 0 and 2 of each four-byte pixel, turning red into blue
    // and blue into red.
    std::vector<std::uint8_t> bgra(pixels.samples);
    for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    return bgra;
}

std::vector<std::uint8_t> pixelsOf(const Picture& picture) {
    // Copies the picture's bytes out, so that whole pictures compare as one vector.
    return {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()};
}

TEST(WebPDecoder, LosslessFilesGiveTheirPixelsExactly) {
    for (const bool withAlpha : {false, true}) {
        const RgbaPixels pixels = webp_tiff_files::rgbaPattern(37, 23, withAlpha);
        const std::optional<Picture> picture = decodeWebP(viewOf(webp_tiff_files::writeLosslessWebP(pixels)));
        ASSERT_TRUE(picture) << withAlpha;
        EXPECT_EQ(picture->kind, PictureKind::WebP);
        EXPECT_EQ(picture->width, 37);
        EXPECT_EQ(picture->height, 23);
        // Lossless pixels must come back exactly, alpha included.
        EXPECT_EQ(pixelsOf(*picture), asBgra(pixels)) << withAlpha;
    }
}

TEST(WebPDecoder, LossyFilesGiveWhatLibwebpDecodes) {
    for (const bool withAlpha : {false, true}) {
        const FileBytes file = webp_tiff_files::writeLossyWebP(webp_tiff_files::rgbaPattern(45, 31, withAlpha), 80);
        const std::optional<Picture> picture = decodeWebP(viewOf(file));
        ASSERT_TRUE(picture) << withAlpha;
        int width = 0;
        int height = 0;
        // libwebp decodes the same file into a buffer it owns. The width times height times 4
        // bytes are copied out before WebPFree releases it.
        std::uint8_t* reference = WebPDecodeBGRA(file.data(), file.size(), &width, &height);
        ASSERT_NE(reference, nullptr);
        const std::vector<std::uint8_t> expected(reference, reference + std::size_t(width) * height * 4);
        WebPFree(reference);
        EXPECT_EQ(pixelsOf(*picture), expected) << withAlpha;
    }
}

TEST(WebPDecoder, AnAnimationGivesItsFirstFrameOnItsCanvas) {
    const RgbaPixels first = webp_tiff_files::rgbaPattern(30, 20, true);
    RgbaPixels second = first;
    // Inverting each sample makes the second frame differ from the first in every byte, since s
    // and 255 - s are never equal.
    for (std::uint8_t& sample : second.samples) sample = static_cast<std::uint8_t>(255 - sample);
    const FileBytes file = webp_tiff_files::writeAnimatedWebP({first, second});
    const std::optional<Picture> picture = decodeWebP(viewOf(file));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 30);
    EXPECT_EQ(picture->height, 20);
    // Only the first frame is expected, at the 30 x 20 canvas size.
    EXPECT_EQ(pixelsOf(*picture), asBgra(first));
    const std::optional<PictureSize> size = readPictureSize(viewOf(file));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 30);
    EXPECT_EQ(size->height, 20);
}

TEST(WebPDecoder, TheSizeComesFromTheHeader) {
    const FileBytes file = webp_tiff_files::writeLossyWebP(webp_tiff_files::rgbaPattern(41, 17, false), 50);
    const std::optional<PictureSize> size = readPictureSize(viewOf(file));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 41);
    EXPECT_EQ(size->height, 17);
}

void putLittle24(FileBytes& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 3; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(WebPDecoder, DamagedAndHostileFilesAreRefused) {
    const FileBytes lossless = webp_tiff_files::writeLosslessWebP(webp_tiff_files::rgbaPattern(64, 48, true));
    const FileBytes lossy = webp_tiff_files::writeLossyWebP(webp_tiff_files::rgbaPattern(64, 48, false), 75);
    const FileBytes animated = webp_tiff_files::writeAnimatedWebP(
        {webp_tiff_files::rgbaPattern(64, 48, true), webp_tiff_files::rgbaPattern(64, 48, false)});

    // Cut short: in the header, in the first chunk, in the pixel data.
    for (const FileBytes* file : {&lossless, &lossy, &animated}) {
        // 12 bytes hold the RIFF header with its WEBP tag, and byte 20 ends the first chunk's own
        // header; the longer cuts reach into the data and stop one byte short.
        for (const std::size_t length : {std::size_t(12), std::size_t(20), std::size_t(40), file->size() / 2,
                                         file->size() - 1}) {
            const FileBytes cut(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(decodeWebP(viewOf(cut))) << length << " of " << file->size();
        }
    }

    // A chunk whose length runs past the end of the file.
    FileBytes longChunk = lossless;
    // Bytes 16 to 19 are the first chunk's little-endian length, set here to 0x0FFFFFF0.
    longChunk[16] = 0xF0;
    longChunk[17] = 0xFF;
    longChunk[18] = 0xFF;
    longChunk[19] = 0x0F;
    EXPECT_FALSE(decodeWebP(viewOf(longChunk)));

    // A canvas of 2^24 x 2^24 pixels, far beyond the limit, announced by
    // the animation's extended header (its width and height at 24 and 27).
    FileBytes hugeCanvas = animated;
    // Each 24-bit field is written low byte first, with all bits set.
    putLittle24(hugeCanvas, 24, 0xFFFFFF);
    putLittle24(hugeCanvas, 27, 0xFFFFFF);
    EXPECT_FALSE(decodeWebP(viewOf(hugeCanvas)));

    // A RIFF that names itself WebP and holds text.
    using namespace std::string_literals;
    // The RIFF size 0x20 is spelled with embedded NULs, which the s suffix keeps; everything after
    // WEBP is text.
    const std::string text = "RIFF\x20\0\0\0WEBPsome words, not a picture at all"s;
    EXPECT_FALSE(decodeWebP({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    EXPECT_FALSE(readPictureSize({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

}  // namespace
