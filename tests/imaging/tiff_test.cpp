// The TIFF decoder against the pixels the files were made from, in every
// layout and compression the writer makes; damaged and hostile files.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/decoders/decoders.h"
#include "imaging/formats/picture_size.h"
#include "support/webp_tiff_files.h"

namespace {

using webp_tiff_files::FileBytes;
using webp_tiff_files::TiffColours;
using webp_tiff_files::TiffCompression;
using webp_tiff_files::TiffDescription;

ByteView viewOf(const FileBytes& bytes) { return {bytes.data(), bytes.size()}; }

// Fills width times height times the channel count with i * 53 mod 256. Because 53 is odd, the
// values run through all 256 before repeating (0, 53, 106, ...), and every sample is a valid
// palette index.
TiffDescription patterned(TiffColours colours, int width = 37, int height = 21) {
    TiffDescription d;
    d.width = width;
    d.height = height;
    d.colours = colours;
    const int channels = webp_tiff_files::tiffChannels(colours);
    for (int i = 0; i < width * height * channels; ++i) d.samples.push_back(static_cast<std::uint8_t>(i * 53 % 256));
    if (colours == TiffColours::Palette) {
        for (int i = 0; i < 256; ++i) {
            // Each entry is red, green, blue: i, 255 - i and i * 7 cut to a byte, so the red byte
            // alone tells entries apart.
            d.palette.insert(d.palette.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
        }
    }
    return d;
}

// The straight blue, green, red and alpha the description means.
std::vector<std::uint8_t> expectedBgra(const TiffDescription& d) {
    const int channels = webp_tiff_files::tiffChannels(d.colours);
    std::vector<std::uint8_t> out;
    for (int i = 0; i < d.width * d.height; ++i) {
        const std::uint8_t* s = &d.samples[std::size_t(i) * channels];
        // Samples are read as red, green, blue and alpha and written as blue, green, red, alpha. A
        // missing alpha becomes 255, and grey is copied into all three colours. The same bytes
        // serve for every bit depth.
        switch (d.colours) {
        case TiffColours::Grey: out.insert(out.end(), {s[0], s[0], s[0], 255}); break;
        case TiffColours::GreyAlpha: out.insert(out.end(), {s[0], s[0], s[0], s[1]}); break;
        case TiffColours::Rgb: out.insert(out.end(), {s[2], s[1], s[0], 255}); break;
        case TiffColours::Rgba: out.insert(out.end(), {s[2], s[1], s[0], s[3]}); break;
        case TiffColours::Palette: {
            // A palette sample indexes three bytes, so entry n starts at byte 3n.
            const std::uint8_t* entry = &d.palette[3 * std::size_t(s[0])];
            out.insert(out.end(), {entry[2], entry[1], entry[0], 255});
            break;
        }
        }
    }
    return out;
}

// The largest difference of the pixels over black, colour times alpha, so
// that a colour under little alpha, which the library's premultiplied
// output cannot keep, counts for as little as it shows.
int largestVisibleDifference(const Picture& picture, const std::vector<std::uint8_t>& expected) {
    int largest = 0;
    // Alpha is compared as it stands. Each colour's difference is scaled by alpha over 255 and
    // rounded up: with alpha 2, a miss of 200 counts (400 + 254) / 255 = 2, while with alpha 255 a
    // miss of 1 still counts 1.
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        const int alpha = expected[i + 3];
        largest = std::max(largest, std::abs(int(picture.pixels.data()[i + 3]) - alpha));
        for (std::size_t c = 0; c < 3; ++c) {
            const int got = picture.pixels.data()[i + c] * alpha;
            const int want = expected[i + c] * alpha;
            largest = std::max(largest, (std::abs(got - want) + 254) / 255);
        }
    }
    return largest;
}

TEST(TiffDecoder, EveryLayoutGivesItsPixels) {
    const struct {
        const char* name;
        TiffColours colours;
        int bits;
        TiffCompression compression;
        bool tiled;
        bool bigEndian;
        bool bigTiff;
        int tolerance;  // 0: exact
    } cases[] = {
        {"rgb", TiffColours::Rgb, 8, TiffCompression::None, false, false, false, 0},
        {"rgb lzw", TiffColours::Rgb, 8, TiffCompression::Lzw, false, false, false, 0},
        {"rgb deflate tiled", TiffColours::Rgb, 8, TiffCompression::Deflate, true, false, false, 0},
        {"rgb packbits big-endian", TiffColours::Rgb, 8, TiffCompression::PackBits, false, true, false, 0},
        {"rgb 16-bit", TiffColours::Rgb, 16, TiffCompression::None, false, false, false, 0},
        {"rgb 16-bit big-endian lzw", TiffColours::Rgb, 16, TiffCompression::Lzw, false, true, false, 0},
        {"rgb bigtiff tiled", TiffColours::Rgb, 8, TiffCompression::Lzw, true, false, true, 0},
        {"rgba", TiffColours::Rgba, 8, TiffCompression::None, false, false, false, 1},
        {"rgba deflate tiled", TiffColours::Rgba, 8, TiffCompression::Deflate, true, false, false, 1},
        {"grey", TiffColours::Grey, 8, TiffCompression::None, false, false, false, 0},
        {"grey 16-bit deflate", TiffColours::Grey, 16, TiffCompression::Deflate, false, false, false, 0},
        {"grey with alpha", TiffColours::GreyAlpha, 8, TiffCompression::Lzw, false, false, false, 1},
        {"palette", TiffColours::Palette, 8, TiffCompression::None, false, false, false, 0},
        {"palette lzw tiled", TiffColours::Palette, 8, TiffCompression::Lzw, true, false, false, 0},
        // Uncompressed tiles, each as many bytes as a tile holds, which
        // libtiff 4.5 refused when read through callbacks.
        {"rgb tiled", TiffColours::Rgb, 8, TiffCompression::None, true, false, false, 0},
        {"rgba tiled", TiffColours::Rgba, 8, TiffCompression::None, true, false, false, 1},
        {"grey tiled", TiffColours::Grey, 8, TiffCompression::None, true, false, false, 0},
        // 16-bit grey tiles cut by the edge, which libtiff's RGBA interface
        // misplaces.
        {"grey 16-bit tiled big-endian", TiffColours::Grey, 16, TiffCompression::None, true, true, false, 0},
        {"grey 16-bit deflate tiled", TiffColours::Grey, 16, TiffCompression::Deflate, true, false, false, 0},
        {"palette tiled", TiffColours::Palette, 8, TiffCompression::None, true, false, false, 0},
        // 12-bit grey, which libtiff's RGBA interface does not take: scaled
        // to 8 bits.
        {"grey 12-bit", TiffColours::Grey, 12, TiffCompression::None, false, false, false, 0},
        {"grey 12-bit lzw tiled", TiffColours::Grey, 12, TiffCompression::Lzw, true, true, false, 0},
    };
    for (const auto& c : cases) {
        // Every case rewrites the layout fields of the same patterned description, so all layouts
        // encode identical samples.
        TiffDescription d = patterned(c.colours);
        d.bitsPerSample = c.bits;
        d.compression = c.compression;
        d.tiled = c.tiled;
        d.bigEndian = c.bigEndian;
        d.bigTiff = c.bigTiff;
        const FileBytes file = webp_tiff_files::writeTiff(d);
        const std::optional<Picture> picture = decodeTiff(viewOf(file));
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->kind, PictureKind::Tiff) << c.name;
        EXPECT_EQ(picture->width, d.width) << c.name;
        EXPECT_EQ(picture->height, d.height) << c.name;
        const std::vector<std::uint8_t> expected = expectedBgra(d);
        // Only layouts with alpha get a tolerance; all the others must match every byte.
        if (c.tolerance == 0) {
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture->pixels.data())) << c.name;
        } else {
            EXPECT_LE(largestVisibleDifference(*picture, expected), c.tolerance) << c.name;
        }
        // Given the same bytes, the size reader must agree with the decoder.
        const std::optional<PictureSize> size = readPictureSize(viewOf(file));
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(size->width, d.width) << c.name;
        EXPECT_EQ(size->height, d.height) << c.name;
    }
}

TEST(TiffDecoder, JpegCompressedFilesComeCloseToTheirPixels) {
    TiffDescription d = patterned(TiffColours::Rgb, 48, 32);
    // A smooth picture, as JPEG is made for.
    for (int i = 0; i < 48 * 32; ++i) {
        // Red rises by 5 per column and green by 7 per row, reaching at most 235 and 217, so
        // nothing wraps; blue stays at 128.
        d.samples[3 * i] = static_cast<std::uint8_t>(i % 48 * 5);
        d.samples[3 * i + 1] = static_cast<std::uint8_t>(i / 48 * 7);
        d.samples[3 * i + 2] = 128;
    }
    d.compression = TiffCompression::Jpeg;
    d.tiled = true;
    const std::optional<Picture> picture = decodeTiff(viewOf(webp_tiff_files::writeTiff(d)));
    ASSERT_TRUE(picture);
    // JPEG is lossy, so a miss of up to 8 levels is allowed.
    EXPECT_LE(largestVisibleDifference(*picture, expectedBgra(d)), 8);
}

// The entries of the first directory of a little-endian classic file.
struct Entry {
    std::size_t at;  // where its value field lies
    std::uint16_t tag;
};

std::uint32_t little32(const FileBytes& file, std::size_t at) {
    // The top byte is widened before its shift by 24, because a byte promoted to int would
    // overflow there at values of 128 and above; the lower shifts fit in int.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24;
}

void putLittle32(FileBytes& file, std::size_t at, std::uint32_t value) {
    // Writes the least significant byte first, the little-endian order the file uses.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<Entry> firstDirectory(const FileBytes& file, std::size_t& nextOffsetAt) {
    // Classic TIFF keeps the first directory's offset at byte 4. A directory opens with a two-byte
    // entry count, followed by 12-byte entries with the tag in their first two bytes and the value
    // field at byte 8.
    const std::size_t directory = little32(file, 4);
    const std::size_t count = file[directory] | file[directory + 1] << 8;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = directory + 2 + 12 * i;
        entries.push_back({at + 8, static_cast<std::uint16_t>(file[at] | file[at + 1] << 8)});
    }
    // The four bytes after the last entry hold the next directory's offset, which the loop case
    // rewrites.
    nextOffsetAt = directory + 2 + 12 * count;
    return entries;
}

// Sets the value of a one-value SHORT or LONG entry.
void setEntry(FileBytes& file, std::uint16_t tag, std::uint32_t value) {
    // Every entry with the tag gets all four bytes of its value field; a tag absent from the
    // directory leaves the file as it was.
    std::size_t next = 0;
    for (const Entry& entry : firstDirectory(file, next)) {
        if (entry.tag == tag) putLittle32(file, entry.at, value);
    }
}

TEST(TiffDecoder, DamagedAndHostileFilesAreRefused) {
    TiffDescription d = patterned(TiffColours::Rgb, 64, 40);
    d.compression = TiffCompression::Lzw;
    const FileBytes good = webp_tiff_files::writeTiff(d);
    // libtiff writes the pixels first and the directory last.
    for (const std::size_t length : {std::size_t(8), std::size_t(100), good.size() / 2, good.size() - 1}) {
        const FileBytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(decodeTiff(viewOf(cut))) << length;
    }

    d.compression = TiffCompression::None;
    const FileBytes plain = webp_tiff_files::writeTiff(d);
    // These are the baseline TIFF tag numbers for ImageWidth, ImageLength, StripOffsets and
    // RowsPerStrip.
    const std::uint16_t imageWidth = 256;
    const std::uint16_t imageLength = 257;
    const std::uint16_t stripOffsets = 273;
    const std::uint16_t rowsPerStrip = 278;

    FileBytes huge = plain;  // 100000 x 100000 pixels in a small file
    // Together these promise 10^10 pixels, which the decoder must refuse.
    setEntry(huge, imageWidth, 100000);
    setEntry(huge, imageLength, 100000);
    EXPECT_FALSE(decodeTiff(viewOf(huge)));

    FileBytes oneTallStrip = plain;  // a single strip claiming far more than the file holds
    setEntry(oneTallStrip, imageLength, 16000);
    setEntry(oneTallStrip, rowsPerStrip, 16000);
    EXPECT_FALSE(decodeTiff(viewOf(oneTallStrip)));

    FileBytes stripPastTheEnd = plain;
    std::size_t next = 0;
    for (const Entry& entry : firstDirectory(stripPastTheEnd, next)) {
        if (entry.tag == stripOffsets) {
            // Reads the entry's value field as where the strip offset table lies, then moves the
            // first offset there near the top of the 32-bit range, far past the file's end.
            const std::size_t table = little32(stripPastTheEnd, entry.at);
            putLittle32(stripPastTheEnd, table, 0x7FFFFFF0);
        }
    }
    EXPECT_FALSE(decodeTiff(viewOf(stripPastTheEnd)));

    // The first directory points on to itself, and the header to a
    // directory that starts in the header: neither may loop.
    FileBytes loop = plain;
    // Called here only for the position of the next-directory offset.
    firstDirectory(loop, next);
    // The next-directory offset now names the first directory again.
    putLittle32(loop, next, little32(loop, 4));
    const std::optional<Picture> looped = decodeTiff(viewOf(loop));
    ASSERT_TRUE(looped);  // the first page is whole
    EXPECT_EQ(looped->width, 64);
    FileBytes intoHeader = plain;
    putLittle32(intoHeader, 4, 0);
    EXPECT_FALSE(decodeTiff(viewOf(intoHeader)));

    using namespace std::string_literals;
    // II*\0 is the little-endian TIFF signature. The s suffix keeps the NUL in the string, where a
    // plain literal would end.
    const std::string text = "II*\0 and then some words, no directory"s;
    EXPECT_FALSE(decodeTiff({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    EXPECT_FALSE(readPictureSize({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

}  // namespace
