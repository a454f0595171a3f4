/*
 * Tests how a bitmap file image becomes a saved file. encodingOfName picks the encoding from a
 * name's extension, and encodeSquare turns the bitmap into PNG, WebP or JPEG bytes, giving an
 * empty result on failure. bitmapRowsOf accepts or rejects the bitmap input. Round trips go
 * through the saved_files reader, which reads both the source bitmap and the encoded file, so
 * decoded channels can be compared within a per-format allowance. A hand-walked JPEG header checks
 * the sampling factors that the quality chooses.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/formats/bitmap_file.h"
#include "imaging/encoders/bitmap_rows.h"
#include "imaging/encoders/square_encoding.h"
#include "support/saved_files.h"

namespace {

using saved_files::FileBytes;
using saved_files::SavedKind;

FileBytes bytesOf(const Bytes& bytes) { return FileBytes(bytes.data(), bytes.data() + bytes.size()); }

// A bitmap file image of width x height whose channels all run their own
// way, so that rows, columns and channels are told apart.
Bytes patternedBitmap(std::int32_t width, std::int32_t height) {
    Raster raster = *Raster::create(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Red rises along x, green down y and blue falls along the diagonal; std::max(..., 1)
            // keeps a width or height of 1 from dividing by zero, and width 7 gives x = 6 a red of
            // 255.
            const std::uint32_t red = static_cast<std::uint32_t>(x * 255 / std::max(width - 1, 1));
            const std::uint32_t green = static_cast<std::uint32_t>(y * 255 / std::max(height - 1, 1));
            const std::uint32_t blue = static_cast<std::uint32_t>(255 - (x + y) * 255 / std::max(width + height - 2, 1));
            raster.row(y)[x] = red << 16 | green << 8 | blue;
        }
    }
    return encodeBitmapFile(raster);
}

TEST(SquareEncoding, TheNamesExtensionChoosesTheEncoding) {
    const struct {
        const char* name;
        std::optional<SquareEncoding> encoding;
    } cases[] = {
        {"a.jpg", SquareEncoding::Jpeg},
        {"A.JPEG", SquareEncoding::Jpeg},
        {"photo.Jpe", SquareEncoding::Jpeg},
        {"photo.jfif", SquareEncoding::Jpeg},
        {"b.png", SquareEncoding::Png},
        {"c.webp", SquareEncoding::Webp},
        {"C.WebP", SquareEncoding::Webp},
        {"d.bmp", std::nullopt},
        {"d.dib", std::nullopt},
        {"e", std::nullopt},
        {"f.txt", std::nullopt},
        {"g.png.bmp", std::nullopt},
        {"g.bmp.png", SquareEncoding::Png},
        {"h.", std::nullopt},
        {".jpg", SquareEncoding::Jpeg},  // the name the dialog proposes, taken as it stands
        {"/home/me/pictures.png/e", std::nullopt},  // a folder's extension is not the file's
        {"C:\\pictures.png\\e", std::nullopt},
        {"C:\\pictures\\x.PNG", SquareEncoding::Png},
        {"", std::nullopt},
    };
    // The extension is taken after the last dot of the last path part, with either slash as
    // separator and any letter case; bmp and dib, like unknown extensions, give no encoding.
    for (const auto& c : cases) EXPECT_EQ(encodingOfName(c.name), c.encoding) << c.name;
}

// Odd widths give rows with padding, which no encoder may take for pixels.
TEST(SquareEncoding, EachEncodingReadsBackAsTheBitmap) {
    const struct {
        SquareEncoding encoding;
        SavedKind kind;
        int allowedDifference;
    } cases[] = {
        {SquareEncoding::Png, SavedKind::Png, 0},
        {SquareEncoding::Webp, SavedKind::Webp, 0},
        {SquareEncoding::Jpeg, SavedKind::Jpeg, saved_files::savedJpegLoss},
    };
    // Rows of 3, 21, 90 and 483 bytes pad to 4, 24, 92 and 484, so every size here tests that
    // padding is skipped.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {7, 5}, {30, 30}, {161, 3}};
    for (const auto& [width, height] : sizes) {
        const Bytes bitmap = patternedBitmap(width, height);
        // The source bitmap is read through the same reader as the encoded files, so both sides
        // are compared in one pixel form.
        const auto expected = saved_files::readSaved(bytesOf(bitmap));
        ASSERT_TRUE(expected.has_value());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", kind " +
                         std::to_string(static_cast<int>(c.kind)));
            const FileBytes file = bytesOf(encodeSquare(bitmap.view(), c.encoding));
            EXPECT_EQ(saved_files::kindOf(file), c.kind);
            const auto decoded = saved_files::readSaved(file);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->width, width);
            EXPECT_EQ(decoded->height, height);
            EXPECT_LE(saved_files::largestChannelDifference(*decoded, *expected), c.allowedDifference);
        }
    }
}

// The sampling factors of every component in the frame header, or nothing
// when the file holds no baseline frame header.
std::optional<std::vector<std::uint8_t>> baselineSampling(const FileBytes& jpeg) {
    // Each segment after the two start bytes is 0xFF, a marker and a big-endian length that counts
    // the length bytes, so at + 2 + length reaches the next marker. In a 0xC0 frame header the
    // component count sits at at + 9 and each component has 3 bytes starting at at + 10, with its
    // sampling byte second. Meeting a byte other than 0xFF, such as entropy-coded data, ends the
    // walk with nothing.
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        if (jpeg[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
        if (marker == 0xC0) {
            std::vector<std::uint8_t> factors;
            for (std::size_t c = 0; c < jpeg[at + 9]; ++c) factors.push_back(jpeg[at + 11 + 3 * c]);
            return factors;
        }
        // Markers 0xC4, 0xC8 and 0xCC in this range are not frame headers, so they are skipped
        // like any other segment.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            return std::nullopt;  // another kind of frame
        }
        at += 2 + length;
    }
    return std::nullopt;
}

TEST(SquareEncoding, JpegsAreBaselineWithFullColourFromQuality90) {
    const Bytes bitmap = patternedBitmap(24, 24);
    const struct {
        int quality;
        std::vector<std::uint8_t> factors;
    } cases[] = {
        {savedJpegQuality, {0x11, 0x11, 0x11}},
        {90, {0x11, 0x11, 0x11}},
        {89, {0x22, 0x11, 0x11}},
    };
    for (const auto& c : cases) {
        const FileBytes file = bytesOf(encodeSquare(bitmap.view(), SquareEncoding::Jpeg, c.quality));
        EXPECT_EQ(baselineSampling(file), c.factors) << c.quality;
    }
    EXPECT_EQ(savedJpegQuality, 92);
}

// libjpeg refuses widths above 65500 and libwebp above 16383, inside the
// libraries; the failure comes back as no file, with everything freed.
TEST(SquareEncoding, ASquareAFormatCannotHoldGivesNoFile) {
    const struct {
        std::int32_t width;
        SquareEncoding encoding;
    } cases[] = {{65501, SquareEncoding::Jpeg}, {16384, SquareEncoding::Webp}};
    for (const auto& c : cases) {
        const Bytes bitmap = encodeBitmapFile(*Raster::create(c.width, 1));
        EXPECT_TRUE(encodeSquare(bitmap.view(), c.encoding).empty()) << c.width;
    }
    const Bytes wide = encodeBitmapFile(*Raster::create(65501, 1));
    // PNG takes the same 65501-wide square, so the empty results above depend on the format alone.
    EXPECT_FALSE(encodeSquare(wide.view(), SquareEncoding::Png).empty());
}

// The file with the byte at offset set to value.
FileBytes withByte(const Bytes& file, std::size_t offset, std::uint8_t value) {
    FileBytes changed = bytesOf(file);
    // at() throws for an offset past the end, so a bad offset fails the test instead of writing
    // beyond the file.
    changed.at(offset) = value;
    return changed;
}

TEST(SquareEncoding, BytesThatAreNoBitmapFileImageGiveNoFile) {
    const Bytes good = patternedBitmap(5, 3);
    FileBytes cutShort = bytesOf(good);
    cutShort.pop_back();
    FileBytes topDown = bytesOf(good);
    topDown.at(25) = 0x80;  // the height's sign
    // Each case changes one thing of a valid image. bitmapRowsOf must reject it, and every encoder
    // must give no file.
    const FileBytes cases[] = {
        {}, cutShort, topDown,
        withByte(good, 0, 'X'),   // the signature
        withByte(good, 28, 32),   // bits per pixel
        withByte(good, 30, 1),    // compression
    };
    for (const FileBytes& bytes : cases) {
        EXPECT_FALSE(bitmapRowsOf({bytes.data(), bytes.size()}).has_value());
        for (SquareEncoding encoding : {SquareEncoding::Png, SquareEncoding::Jpeg, SquareEncoding::Webp}) {
            EXPECT_TRUE(encodeSquare({bytes.data(), bytes.size()}, encoding).empty());
        }
    }
    // The unchanged image passes, so each rejection above comes from its one change.
    EXPECT_TRUE(bitmapRowsOf(good.view()).has_value());
}

}  // namespace
