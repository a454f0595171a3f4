// The files a square is saved as: icons read back through the program's own
// icon reader, the search for a largest size, and what metadata each
// encoder carries.

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/formats/bitmap_file.h"
#include "imaging/draw/clear_square.h"
#include "imaging/encoders/icon_file.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/metadata/exif_writer.h"
#include "imaging/metadata/kept_exif.h"
#include "imaging/picture.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/draw/saved_square.h"

namespace {

using FileBytes = std::vector<std::uint8_t>;

// The work canvas's style on a true-colour display with the default face.
constexpr DrawingStyle canvasStyle{0xF0F0F0, StretchQuality::Smooth};

std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t get32(const std::uint8_t* p) { return get16(p) | std::uint32_t(get16(p + 2)) << 16; }

// A logo: an opaque red disc, half-transparent blue around it, clear
// corners. Straight alpha in the fourth byte.
Raster logo(std::int32_t edge) {
    Raster square = *Raster::create(edge, edge);
    const double middle = (edge - 1) / 2.0;
    for (std::int32_t y = 0; y < edge; ++y) {
        for (std::int32_t x = 0; x < edge; ++x) {
            const double distance = std::hypot(x - middle, y - middle) / edge;
            if (distance < 0.3) square.row(y)[x] = 0xFFC81E3C;
            else if (distance < 0.45) square.row(y)[x] = 0x801482C8;
        }
    }
    return square;
}

// A picture of the logo, as a PNG decode gives it.
Picture logoPicture(std::int32_t edge) {
    const Raster square = logo(edge);
    Picture picture;
    picture.kind = PictureKind::Png;
    picture.pixelFormat = PixelFormat::Bgra;
    picture.width = picture.height = edge;
    picture.pixels = Bytes::ofSize(std::size_t(edge) * edge * 4);
    for (std::int32_t y = 0; y < edge; ++y) {
        std::memcpy(picture.pixels.data() + std::size_t(y) * edge * 4, square.row(y), std::size_t(edge) * 4);
    }
    return picture;
}

// One entry of an icon file as a file of its own, for the reader, which
// opens one image of a file.
FileBytes entryAsFile(const Bytes& icon, std::size_t index) {
    const std::uint8_t* entry = icon.data() + 6 + 16 * index;
    const std::uint32_t length = get32(entry + 8);
    const std::uint32_t offset = get32(entry + 12);
    FileBytes file(icon.data(), icon.data() + 22);
    file[4] = 1;
    file[5] = 0;
    std::memcpy(file.data() + 6, entry, 16);
    file[18] = 22;  // the image follows the one entry
    file[19] = file[20] = file[21] = 0;
    file.insert(file.end(), icon.data() + offset, icon.data() + offset + length);
    return file;
}

TEST(IconFile, HoldsEachStandardSizeUpToTheEdgeDrawnFromThePicture) {
    const struct {
        std::int32_t edge;
        std::vector<std::int32_t> sizes;
    } cases[] = {
        {300, {16, 24, 32, 48, 64, 128, 256}},
        {256, {16, 24, 32, 48, 64, 128, 256}},
        {100, {16, 24, 32, 48, 64}},
        {16, {16}},
        {15, {15}},
        {1, {1}},
        {0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(iconEdges(c.edge), c.sizes) << c.edge;

    const Picture picture = logoPicture(512);
    const auto draw = [&](std::int32_t edge) { return clearSquareOf(picture, edge, canvasStyle); };
    const EncodedSquare icon = encodeIconOfSquares(300, draw, EncodingChoices{});
    ASSERT_FALSE(icon.file.empty());
    ASSERT_EQ(get16(icon.file.data() + 4), 7);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::int32_t edge = iconEdges(300)[i];
        SCOPED_TRACE(edge);
        const FileBytes file = entryAsFile(icon.file, i);
        const std::unique_ptr<Picture> read = decodePicture({file.data(), file.size()});
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->icon, nullptr);
        const IconImage& image = *read->icon;
        EXPECT_EQ(image.width, edge);
        EXPECT_EQ(image.height, edge);
        EXPECT_TRUE(image.hasAlpha);
        // The stretch of the picture itself, pixel for pixel, with its clear
        // corner and opaque middle.
        const Raster expected = *clearSquareOf(picture, edge, canvasStyle);
        EXPECT_EQ(std::memcmp(image.colour.data(), expected.row(0), std::size_t(edge) * edge * 4), 0);
        EXPECT_EQ(image.colour.data()[3], 0);
        EXPECT_EQ(expected.pixel(edge / 2, edge / 2), 0xFFC81E3Cu);
        // The 256 entry is a PNG, the others bitmaps of 32 bits.
        const std::uint8_t* stored = file.data() + 22;
        if (edge == 256) {
            EXPECT_EQ(std::memcmp(stored, "\x89PNG", 4), 0);
        } else {
            EXPECT_EQ(get32(stored), 40u);
            EXPECT_EQ(get16(stored + 14), 32);
        }
    }
    EncodingChoices withQuality;
    withQuality.quality = 50;
    EXPECT_EQ(encodeIconOfSquares(300, draw, withQuality).failure, EncodingFailure::NoQuality);
}

// A photo-like square whose file shrinks with the quality.
Raster noisySquare(std::int32_t edge) {
    Raster square = *Raster::create(edge, edge);
    std::uint32_t state = 12345;
    for (std::int32_t y = 0; y < edge; ++y) {
        for (std::int32_t x = 0; x < edge; ++x) {
            state = state * 1103515245 + 12345;
            square.row(y)[x] = ((state >> 8) & 0x3F3F3F) | pixelFromBgr(x * 2, y * 2, 128);
        }
    }
    return square;
}

TEST(SquareEncoding, ALargestSizeGivesTheHighestQualityThatFits) {
    const Bytes bitmap = encodeBitmapFile(noisySquare(96));
    const SquareRows rows = squareRowsOf(*bitmapRowsOf(bitmap.view()));
    for (const SquareEncoding encoding : {SquareEncoding::Jpeg, SquareEncoding::Webp}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        const auto sizeAt = [&](int quality) {
            EncodingChoices choices;
            choices.quality = quality;
            return encodeRows(rows, encoding, choices).file.size();
        };
        const std::size_t limit = (sizeAt(40) + sizeAt(41)) / 2;
        EncodingChoices choices;
        choices.maxBytes = limit;
        const EncodedSquare fitted = encodeRows(rows, encoding, choices);
        ASSERT_FALSE(fitted.file.empty());
        EXPECT_LE(fitted.file.size(), limit);
        // No quality above the one found fits, and the file is that quality's.
        int found = 0;
        for (int quality = 1; quality <= 100; ++quality) {
            if (sizeAt(quality) == fitted.file.size()) found = quality;
        }
        ASSERT_NE(found, 0);
        if (found < 100) {
            EXPECT_GT(sizeAt(found + 1), limit);
        }
        // A chosen quality is the ceiling of the search.
        choices.quality = 10;
        EXPECT_EQ(encodeRows(rows, encoding, choices).file.size(), sizeAt(10));

        choices = {};
        choices.maxBytes = 100;
        const EncodedSquare tooSmall = encodeRows(rows, encoding, choices);
        EXPECT_TRUE(tooSmall.file.empty());
        EXPECT_EQ(tooSmall.failure, EncodingFailure::OverMaxBytes);
        EXPECT_EQ(tooSmall.smallestBytes, sizeAt(1));
    }
    EncodingChoices choices;
    choices.maxBytes = 1000000;
    EXPECT_EQ(encodeRows(rows, SquareEncoding::Png, choices).failure, EncodingFailure::NoQuality);
}

// ------------------------------------------------------------ metadata

// A big-endian EXIF block as cameras write it: the kept fields, and GPS,
// a serial number, maker notes and a thumbnail's link, none of them kept.
FileBytes cameraExif() {
    FileBytes block = {'M', 'M', 0, 42, 0, 0, 0, 8};
    const auto put16 = [&](std::uint16_t v) { block.insert(block.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); };
    const auto put32 = [&](std::uint32_t v) { put16(std::uint16_t(v >> 16)); put16(std::uint16_t(v)); };
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        put16(tag);
        put16(type);
        put32(count);
        put32(value);
    };
    const std::string make = "Camera Co.", model = "X1", serial = "SN 4711", date = "2021:05:06 07:08:09";
    const std::string offset = "+02:00";
    // First directory at 8: 6 entries; its data after it at 8 + 2 + 72 + 4 = 86.
    const std::uint32_t data = 86;
    const std::uint32_t exifAt = 200;
    put16(6);
    entry(0x010F, 2, std::uint32_t(make.size() + 1), data);
    entry(0x0110, 2, 3, 0x58310000);  // "X1" in the field itself
    entry(0x0112, 3, 1, 0x00060000);  // turned: not carried
    entry(0x013B, 2, 4, 0x416E6E00);  // "Ann"
    entry(0x8769, 4, 1, exifAt);
    entry(0x8825, 4, 1, 300);  // GPS
    put32(400);                // a thumbnail's directory
    block.insert(block.end(), make.begin(), make.end());
    block.resize(exifAt, 0);
    put16(4);
    const std::uint32_t exifData = exifAt + 2 + 48 + 4;
    entry(0x9003, 2, std::uint32_t(date.size() + 1), exifData);
    entry(0x9011, 2, std::uint32_t(offset.size() + 1), exifData + 20);
    entry(0x927C, 7, 4, 0x4D4B4E54);  // maker notes
    entry(0xA431, 2, std::uint32_t(serial.size() + 1), exifData + 28);
    put32(0);
    block.insert(block.end(), date.begin(), date.end());
    block.resize(exifData + 20, 0);
    block.insert(block.end(), offset.begin(), offset.end());
    block.resize(exifData + 28, 0);
    block.insert(block.end(), serial.begin(), serial.end());
    block.resize(500, 0);
    return block;
}

std::string text(ByteView value) { return {reinterpret_cast<const char*>(value.data), value.size}; }

TEST(KeptExif, OnlyTheKeptFieldsAreReadAndWrittenAnew) {
    const FileBytes camera = cameraExif();
    const KeptExifFields read = readKeptExifFields({camera.data(), camera.size()});
    EXPECT_EQ(text(read.make), "Camera Co.");
    EXPECT_EQ(text(read.model), "X1");
    EXPECT_EQ(text(read.artist), "Ann");
    EXPECT_EQ(text(read.dateTaken), "2021:05:06 07:08:09");
    EXPECT_EQ(text(read.offsetTaken), "+02:00");
    EXPECT_TRUE(read.copyright.empty());
    EXPECT_TRUE(read.description.empty());

    const Bytes written = writeExif(read);
    ASSERT_FALSE(written.empty());
    const KeptExifFields again = readKeptExifFields(written.view());
    EXPECT_EQ(text(again.make), "Camera Co.");
    EXPECT_EQ(text(again.model), "X1");
    EXPECT_EQ(text(again.artist), "Ann");
    EXPECT_EQ(text(again.dateTaken), "2021:05:06 07:08:09");
    EXPECT_EQ(text(again.offsetTaken), "+02:00");
    // Orientation 1, and none of what was left: the block is far smaller
    // than the camera's and holds no serial number.
    const std::string bytes = text(written.view());
    EXPECT_EQ(bytes.find("SN 4711"), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10)), std::string::npos);

    EXPECT_TRUE(writeExif(KeptExifFields{}).empty());
}

TEST(KeptExif, BrokenBlocksGiveWhatCanBeRead) {
    const FileBytes camera = cameraExif();
    struct Case {
        const char* fault;
        FileBytes block;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"no byte order", FileBytes(camera.begin() + 2, camera.end())},
        {"cut inside the first directory", FileBytes(camera.begin(), camera.begin() + 40)},
        {"cut before the dates' values", FileBytes(camera.begin(), camera.begin() + 260)},
    };
    FileBytes loop = camera;
    loop[8 + 2 + 4 * 12 + 11] = 8;  // the EXIF directory link leads back to the first
    cases.push_back({"a link back to the first directory", loop});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const KeptExifFields read = readKeptExifFields({c.block.data(), c.block.size()});
        EXPECT_TRUE(read.dateTaken.empty());
        EXPECT_TRUE(read.offsetTaken.empty());
    }
    // What lay before the cut is still read.
    const KeptExifFields cut = readKeptExifFields({camera.data(), 100});
    EXPECT_EQ(text(cut.make), "Camera Co.");
}

// The chunk or marker names of a file, in order.
std::vector<std::string> pngChunks(const Bytes& png) {
    std::vector<std::string> names;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = png.data()[at] << 24 | png.data()[at + 1] << 16 | png.data()[at + 2] << 8 |
                                     png.data()[at + 3];
        names.emplace_back(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        at += 12 + length;
    }
    return names;
}

std::vector<std::string> webpChunks(const Bytes& webp) {
    std::vector<std::string> names;
    for (std::size_t at = 12; at + 8 <= webp.size();) {
        names.emplace_back(reinterpret_cast<const char*>(webp.data() + at), 4);
        at += 8 + (get32(webp.data() + at + 4) + 1) / 2 * 2;
    }
    return names;
}

std::vector<int> jpegMarkers(const Bytes& jpeg) {
    std::vector<int> markers;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg.data()[at] == 0xFF;) {
        markers.push_back(jpeg.data()[at + 1]);
        if (jpeg.data()[at + 1] == 0xDA) break;
        at += 2 + (jpeg.data()[at + 2] << 8 | jpeg.data()[at + 3]);
    }
    return markers;
}

TEST(SquareEncoding, FilesCarryTheirSrgbTagAndOnlyTheExifTheyAreGiven) {
    const Raster transparent = logo(40);
    const Bytes bitmap = encodeBitmapFile(noisySquare(40));
    const SquareRows opaque = squareRowsOf(*bitmapRowsOf(bitmap.view()));
    const SquareRows withAlpha = squareRowsWithAlpha(transparent);
    const FileBytes camera = cameraExif();
    const Bytes exif = writeExif(readKeptExifFields({camera.data(), camera.size()}));
    EncodingChoices plain;
    EncodingChoices kept;
    kept.exif = exif.view();
    EncodingChoices lossy = kept;
    lossy.quality = 60;

    using Names = std::vector<std::string>;
    EXPECT_EQ(pngChunks(encodeRows(opaque, SquareEncoding::Png, plain).file), (Names{"IHDR", "sRGB", "IDAT", "IEND"}));
    EXPECT_EQ(pngChunks(encodeRows(withAlpha, SquareEncoding::Png, kept).file),
              (Names{"IHDR", "sRGB", "eXIf", "IDAT", "IEND"}));
    EXPECT_EQ(webpChunks(encodeRows(opaque, SquareEncoding::Webp, plain).file), (Names{"VP8L"}));
    EXPECT_EQ(webpChunks(encodeRows(withAlpha, SquareEncoding::Webp, kept).file), (Names{"VP8X", "VP8L", "EXIF"}));
    EXPECT_EQ(webpChunks(encodeRows(withAlpha, SquareEncoding::Webp, lossy).file),
              (Names{"VP8X", "ALPH", "VP8 ", "EXIF"}));
    EXPECT_EQ(jpegMarkers(encodeRows(opaque, SquareEncoding::Jpeg, plain).file),
              (std::vector<int>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    const Bytes jpeg = encodeRows(opaque, SquareEncoding::Jpeg, kept).file;
    EXPECT_EQ(jpegMarkers(jpeg)[1], 0xE1);
    EXPECT_EQ(std::memcmp(jpeg.data() + 24, "Exif\0\0", 6), 0);

    // The EXIF of each reads back whole, where each type keeps it.
    for (const SquareEncoding encoding : {SquareEncoding::Jpeg, SquareEncoding::Png, SquareEncoding::Webp}) {
        const Bytes file = encodeRows(opaque, encoding, kept).file;
        EXPECT_EQ(text(readKeptExifFields(storedExif(file.view())).dateTaken), "2021:05:06 07:08:09");
    }
}

}  // namespace
