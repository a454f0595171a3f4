/*
 * Tests decodeGif, which turns the first image of a GIF into an indexed block. The block holds the
 * image's size, its indices row by row in padded rows (5 pixels take 8 bytes), and a 256-entry
 * palette of blue, green, red and a zero byte. Each test builds a file with the chained GifWriter
 * calls, decodes it, and reads the block back through indexed_block and picture_reading. The cases
 * cover code sizes, interlacing, colour tables, extensions, data that stops early and files that
 * must be refused. The last test checks that refused decodes give back every block they took.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/blocks.h"
#include "imaging/decoders/decoders.h"
#include "imaging/formats/indexed_block.h"
#include "support/gif_pcx_files.h"
#include "support/picture_reading.h"

namespace {

using picture_reading::blockField;
using picture_reading::paletteEntry;

using gif_pcx_files::ByteVector;
using gif_pcx_files::GifImage;
using gif_pcx_files::GifWriter;
using gif_pcx_files::Rgb;
using gif_pcx_files::viewOf;

// Entry i is red i, the given green and blue 255 - i. Red and blue are never both 0, so no entry
// is black and a zero palette entry can only come from the decoder.
std::vector<Rgb> tableOf(int entries, std::uint8_t tint) {
    std::vector<Rgb> table;
    for (int i = 0; i < entries; ++i) {
        table.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(tint), static_cast<std::uint8_t>(255 - i)});
    }
    return table;
}

GifImage imageOf(std::uint16_t width, std::uint16_t height, ByteVector indices) {
    GifImage image;
    image.width = width;
    image.height = height;
    image.indices = std::move(indices);
    return image;
}

std::optional<Picture> decode(const ByteVector& file) { return decodeGif(viewOf(file)); }

// The image's indices, row after row, without the rows' padding.
ByteVector indicesOf(const Picture& picture) {
    const std::int32_t width = indexed_block::width(picture.pixels);
    ByteVector indices;
    for (std::int32_t y = 0; y < indexed_block::height(picture.pixels); ++y) {
        const std::uint8_t* row = indexed_block::row(picture.pixels, y);
        indices.insert(indices.end(), row, row + width);
    }
    return indices;
}

// Packs a colour the way palette entries are compared: blue in the low byte, then green, then red,
// with the top byte zero. For tableOf(4, 0x40)[1] (red 1, green 0x40, blue 254) this gives
// 0x000140FE.
std::uint32_t bgr0(const Rgb& colour) { return colour.blue | (colour.green << 8) | (colour.red << 16); }

TEST(GifDecoder, StoresTheImageAndItsTableInAnIndexedBlock) {
    const std::vector<Rgb> table = tableOf(4, 0x40);
    const ByteVector indices = {0, 1, 2, 3, 0, 3, 2, 1, 0, 3, 1, 1, 2, 2, 3};
    const auto picture = decode(GifWriter(5, 3, table).image(imageOf(5, 3, indices)).trailer().bytes());
    ASSERT_TRUE(picture);

    EXPECT_EQ(picture->kind, PictureKind::Gif);
    EXPECT_EQ(picture->width, 5);
    EXPECT_EQ(picture->height, 3);
    EXPECT_EQ(indexed_block::width(picture->pixels), 5);
    EXPECT_EQ(indexed_block::height(picture->pixels), 3);
    // Five pixels take 8 bytes a row, three of them padding.
    EXPECT_EQ(indexed_block::rowLength(picture->pixels), 8u);
    EXPECT_EQ(picture->pixels.size(), indexed_block::rowsOffset + 3 * 8);
    EXPECT_EQ(blockField(*picture, 12, 2), 1u);    // planes
    EXPECT_EQ(blockField(*picture, 14, 2), 8u);    // bits per pixel
    EXPECT_EQ(blockField(*picture, 32, 4), 256u);  // colours used
    EXPECT_EQ(blockField(*picture, 36, 4), 256u);  // colours important

    EXPECT_EQ(indicesOf(*picture), indices);
    for (std::int32_t y = 0; y < 3; ++y) {
        const std::uint8_t* row = indexed_block::row(picture->pixels, y);
        // The three padding bytes of each row stay zero.
        EXPECT_EQ(row[5] | row[6] | row[7], 0) << "padding of row " << y;
    }
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(paletteEntry(*picture, i), bgr0(table[i])) << i;
}

TEST(GifDecoder, AnIndexBeyondTheTableDrawsBlack) {
    // A 2-entry table; index 3 is stored as it is and its entry stays 0.
    const auto picture = decode(GifWriter(2, 1, tableOf(2, 0x80)).image(imageOf(2, 1, {1, 3})).bytes());
    ASSERT_TRUE(picture);
    EXPECT_EQ(indicesOf(*picture), (ByteVector{1, 3}));
    EXPECT_NE(paletteEntry(*picture, 1), 0u);
    // Every entry past the two the table gives must be zero.
    for (std::size_t i = 2; i < 256; ++i) EXPECT_EQ(paletteEntry(*picture, i), 0u) << i;
}

TEST(GifDecoder, DecodesMinimumCodeSizesUpToEleven) {
    const ByteVector indices = gif_pcx_files::noiseIndices(100 * 100, 256, 31);
    // The same 256-value noise is decoded at each minimum code size from 8 to 11.
    for (const int size : {8, 9, 10, 11}) {
        SCOPED_TRACE(size);
        GifImage image = imageOf(100, 100, indices);
        image.minimumCodeSize = size;
        const auto picture = decode(GifWriter(100, 100, tableOf(256, 0)).image(image).trailer().bytes());
        ASSERT_TRUE(picture);
        EXPECT_EQ(indicesOf(*picture), indices);
    }
}

TEST(GifDecoder, AnIndexAbove255DrawsBlackOrTheDarkestEntry) {
    // Minimum code size 11: clear 2048, end 2049, every code 12 bits wide.
    const ByteVector data = gif_pcx_files::subBlocks(gif_pcx_files::packCodes({{2048, 12}, {300, 12}, {1, 12}, {2049, 12}}));
    GifImage image = imageOf(2, 1, {});
    image.minimumCodeSize = 11;

    // A short table leaves black entries; the first of them stands in.
    const auto shortTable = decode(GifWriter(2, 1, tableOf(4, 0x80)).imageWithData(image, data).bytes());
    ASSERT_TRUE(shortTable);
    // Code 300 lands on index 4, the first entry past the 4-entry table and so black; the literal
    // 1 stays 1.
    EXPECT_EQ(indicesOf(*shortTable), (ByteVector{4, 1}));
    EXPECT_EQ(paletteEntry(*shortTable, 4), 0u);

    // A full table without black: its darkest entry (red 0x30, green 0x10,
    // blue 0x05 at index 200) stands in.
    std::vector<Rgb> full(256, Rgb{0xFF, 0xFF, 0xFF});
    full[200] = {0x30, 0x10, 0x05};
    // Entry 201 is one blue level brighter than entry 200 and every other entry is white, so only
    // the exact darkest entry passes.
    full[201] = {0x30, 0x10, 0x06};
    const auto fullTable = decode(GifWriter(2, 1, full).imageWithData(image, data).bytes());
    ASSERT_TRUE(fullTable);
    EXPECT_EQ(indicesOf(*fullTable), (ByteVector{200, 1}));
}

TEST(GifDecoder, InterlacedAndPlainFilesGiveTheSameBlock) {
    // Heights that leave one or more of the four passes empty or short.
    for (const std::uint16_t height : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 29}) {
        SCOPED_TRACE(height);
        GifImage image = imageOf(3, height, gif_pcx_files::noiseIndices(3u * height, 16, height));
        const auto plain = decode(GifWriter(3, height, tableOf(16, 1)).image(image).trailer().bytes());
        image.interlaced = true;
        const auto interlaced = decode(GifWriter(3, height, tableOf(16, 1)).image(image).trailer().bytes());
        ASSERT_TRUE(plain);
        ASSERT_TRUE(interlaced);
        EXPECT_EQ(indicesOf(*plain), image.indices);
        // The two decodes must agree in every byte of the block, padding and palette included, not
        // just in the indices.
        ASSERT_EQ(plain->pixels.size(), interlaced->pixels.size());
        EXPECT_EQ(std::memcmp(plain->pixels.data(), interlaced->pixels.data(), plain->pixels.size()), 0);
    }
}

TEST(GifDecoder, ALocalTableWinsOverTheGlobalOne) {
    const std::vector<Rgb> global = tableOf(4, 0x11);
    GifImage image = imageOf(2, 2, {0, 1, 2, 3});
    // Eight local entries against four global ones: all eight palette entries must come from the
    // local table.
    image.localTable = tableOf(8, 0x99);
    const auto picture = decode(GifWriter(2, 2, global).image(image).trailer().bytes());
    ASSERT_TRUE(picture);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(paletteEntry(*picture, i), bgr0(image.localTable[i])) << i;
}

TEST(GifDecoder, WithoutAnyTableEveryColourIsBlack) {
    // GifWriter without a table writes no global table, and the image carries no local one.
    const auto picture = decode(GifWriter(2, 1).image(imageOf(2, 1, {1, 2})).bytes());
    ASSERT_TRUE(picture);
    for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(paletteEntry(*picture, i), 0u) << i;
}

TEST(GifDecoder, TheFirstImageKeepsTheScreenSizeWhateverItsPlace) {
    GifImage first = imageOf(3, 2, {1, 2, 3, 3, 2, 1});
    // Placed at (4, 5) on a 10 by 8 screen. The picture reports the screen's size, the block holds
    // the 3 by 2 image, and the second image does not enter it.
    first.left = 4;
    first.top = 5;
    const GifImage second = imageOf(10, 8, ByteVector(80, 7));
    const ByteVector file = GifWriter(10, 8, tableOf(8, 0))
                                .application()
                                .graphicControl(10)
                                .image(first)
                                .graphicControl(10)
                                .image(second)
                                .trailer()
                                .bytes();
    const auto picture = decode(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 10);
    EXPECT_EQ(picture->height, 8);
    EXPECT_EQ(indexed_block::width(picture->pixels), 3);
    EXPECT_EQ(indexed_block::height(picture->pixels), 2);
    EXPECT_EQ(indicesOf(*picture), first.indices);
}

TEST(GifDecoder, SkipsEveryKnownExtensionBeforeTheImage) {
    for (const std::string version : {"87a", "89a"}) {
        SCOPED_TRACE(version);
        // A comment, an application block, plain text, a graphic control and an empty 0xFE
        // extension all come before the image, in both versions.
        const ByteVector file = GifWriter(2, 2, tableOf(4, 0), version)
                                    .comment("made by a test")
                                    .application()
                                    .plainText("hello")
                                    .graphicControl(5, 3)
                                    .extension(0xFE, {})
                                    .image(imageOf(2, 2, {3, 2, 1, 0}))
                                    .trailer()
                                    .bytes();
        const auto picture = decode(file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(indicesOf(*picture), (ByteVector{3, 2, 1, 0}));
    }
}

TEST(GifDecoder, DecodesATableThatFillsBeforeItsClearCode) {
    struct Case {
        std::string name;
        std::size_t codesBeforeLateClear;
        bool interlaced;
    };
    for (const Case& test : {Case{"no clear at all", 0, false}, Case{"late clear", 900, false},
                             Case{"late clear, interlaced", 900, true}}) {
        SCOPED_TRACE(test.name);
        GifImage image = imageOf(160, 150, gif_pcx_files::noiseIndices(160 * 150, 256, 21));
        // The encoder is told not to clear when its table fills. With codesBeforeLateClear at 0 it
        // never clears, and with 900 it clears late, so the decoder must go on decoding with a
        // full table at the widest code size.
        image.lzw.clearWhenFull = false;
        image.lzw.codesBeforeLateClear = test.codesBeforeLateClear;
        image.interlaced = test.interlaced;
        const auto picture = decode(GifWriter(160, 150, tableOf(256, 0)).image(image).trailer().bytes());
        ASSERT_TRUE(picture);
        EXPECT_EQ(indicesOf(*picture), image.indices);
    }
}

TEST(GifDecoder, PixelsPastTheLastRowAreDropped) {
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        const ByteVector shown = gif_pcx_files::noiseIndices(5 * 4, 4, 31);
        ByteVector encoded = shown;
        // 300 extra pixels of index 3 beyond the 20 the image holds, in both plain and interlaced
        // order.
        encoded.insert(encoded.end(), 300, 3);
        GifImage image = imageOf(5, 4, encoded);
        image.interlaced = interlaced;
        const auto picture = decode(GifWriter(5, 4, tableOf(4, 0)).image(image).trailer().bytes());
        ASSERT_TRUE(picture);
        EXPECT_EQ(indicesOf(*picture), shown);
        // Row 3 is 5 pixels wide, so byte 5 is padding, which the extra pixels must not reach.
        EXPECT_EQ(indexed_block::row(picture->pixels, 3)[5], 0) << "row padding stays clear";
    }
}

TEST(GifDecoder, PixelsTheDataNeverReachesAreIndexZero) {
    const ByteVector indices = gif_pcx_files::noiseIndices(20 * 10, 3, 41);
    // Indices below 3 in a 20 by 10 image, with no trailer.
    const ByteVector whole = GifWriter(20, 10, tableOf(4, 0)).image(imageOf(20, 10, ByteVector(indices))).bytes();
    // The codes fit one sub-block; the cut leaves its first part.
    const ByteVector cut(whole.begin(), whole.end() - 30);

    struct Case {
        std::string name;
        ByteVector file;
        // A lower bound: the decoded prefix that matches must be at least this long.
        std::size_t pixelsReached;  // at least
    };
    // Each case gives a file whose data stops before the last pixel, yet must still decode.
    const std::vector<Case> cases = {
        {"end code before the last pixel",
         GifWriter(20, 10, tableOf(4, 0))
             .image(imageOf(20, 10, ByteVector(indices.begin(), indices.begin() + 57)))
             .bytes(),
         57},
        {"file cut inside a sub-block", cut, 40},
        {"file cut after the descriptor",
         GifWriter(20, 10, tableOf(4, 0)).raw({0x2C, 0, 0, 0, 0, 20, 0, 10, 0, 0}).bytes(), 0},
        {"image data of no sub-blocks",
         GifWriter(20, 10, tableOf(4, 0)).imageWithData(imageOf(20, 10, {}), {0}).bytes(), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto picture = decode(test.file);
        ASSERT_TRUE(picture);
        const ByteVector decoded = indicesOf(*picture);
        // Every case still decodes to a full 20 by 10 image.
        ASSERT_EQ(decoded.size(), indices.size());
        std::size_t reached = 0;
        while (reached < decoded.size() && decoded[reached] == indices[reached]) ++reached;
        EXPECT_GE(reached, test.pixelsReached);
        // reached counts the pixels that match from the start. At least one pixel must lie past
        // it, and every pixel from there on must be 0.
        EXPECT_LT(reached, decoded.size());
        for (std::size_t i = reached; i < decoded.size(); ++i) ASSERT_EQ(decoded[i], 0) << "pixel " << i;
    }
}

struct RefusedCase {
    std::string name;
    ByteVector file;
};

// Takes the bytes by value and returns a changed copy.
ByteVector withByte(ByteVector bytes, std::size_t offset, std::uint8_t value) {
    bytes[offset] = value;
    return bytes;
}

ByteVector firstBytes(const ByteVector& bytes, std::size_t count) {
    return ByteVector(bytes.begin(), bytes.begin() + count);
}

std::vector<RefusedCase> refusedFiles() {
    const std::vector<Rgb> table = tableOf(4, 0);
    const GifImage image = imageOf(2, 2, {0, 1, 2, 3});
    const ByteVector good = GifWriter(2, 2, table).image(image).trailer().bytes();
    // 13 bytes of header and screen descriptor, plus a 4-entry table of 12 bytes, with nothing
    // after it.
    const ByteVector screenOnly = GifWriter(2, 2, table).bytes();  // 13 + 12 bytes
    GifImage wideImage = image;
    // Sized to be refused as beyond the pixel limit.
    wideImage.width = 16385;
    wideImage.height = 16384;
    GifImage emptyImage = image;
    emptyImage.width = 0;
    GifImage localTable = image;
    localTable.localTable = tableOf(256, 0);
    const ByteVector withLocalTable = GifWriter(2, 2).image(localTable).bytes();
    // With no global table: 13 bytes, a 10-byte image descriptor, then 256 entries of 3 bytes. The
    // case cuts the file one byte before that end.
    const std::size_t localTableEnd = 13 + 10 + 768;
    GifImage brokenCodes = image;
    // With minimum code size 2, clear is 4, end is 5 and codes are 3 bits wide. The stream below
    // sends clear and then 7, a code not yet in the table after a clear.
    brokenCodes.minimumCodeSize = 2;

    // Offset 4 is the version's second digit, so 89a becomes 88a, and offset 5 turns it into 89b.
    // Offset 13 + 12 + 10 is the minimum code size byte, after the header and screen descriptor,
    // the 4-entry table and the image descriptor. Sizes 0, 1, 12 and 255 must be refused, while 8
    // to 11 decode in the test above.
    return {
        {"nothing after the screen descriptor", firstBytes(good, 13)},
        {"version 88a", withByte(good, 4, '8')},
        {"version 89b", withByte(good, 5, 'b')},
        {"lower-case signature", withByte(good, 0, 'g')},
        {"global table reaching the end of the data", screenOnly},
        {"global table running past the data", firstBytes(good, 20)},
        {"extensions but no image", GifWriter(2, 2, table).comment("x").graphicControl().trailer().bytes()},
        {"extensions and then the end of the data", GifWriter(2, 2, table).application().bytes()},
        {"a zero byte before any image", GifWriter(2, 2, table).raw({0x00}).image(image).bytes()},
        {"an unknown extension label", GifWriter(2, 2, table).extension(0x02, {{1, 2}}).image(image).bytes()},
        {"an unknown block introducer", GifWriter(2, 2, table).raw({0x2B}).image(image).bytes()},
        {"extension sub-blocks running past the data", GifWriter(2, 2, table).raw({0x21, 0xFE, 9, 1, 2}).bytes()},
        {"extension without its terminator", GifWriter(2, 2, table).raw({0x21, 0xFE, 2, 1, 2}).bytes()},
        {"an image descriptor cut short", GifWriter(2, 2, table).raw({0x2C, 0, 0, 0, 0, 2, 0}).bytes()},
        {"a local table running past the data", firstBytes(withLocalTable, localTableEnd - 1)},
        {"a screen of width 0", GifWriter(0, 2, table).image(image).bytes()},
        {"a screen of height 0", GifWriter(2, 0, table).image(image).bytes()},
        {"a screen beyond the pixel limit", GifWriter(65535, 65535, table).image(image).bytes()},
        {"an image beyond the pixel limit", GifWriter(2, 2, table).image(wideImage).bytes()},
        {"an image of width 0", GifWriter(2, 2, table).image(emptyImage).bytes()},
        {"a broken code stream",
         GifWriter(2, 2, table)
             .imageWithData(brokenCodes, gif_pcx_files::subBlocks(gif_pcx_files::packCodes({{4, 3}, {7, 3}})))
             .bytes()},
        {"a minimum code size of 0", withByte(good, 13 + 12 + 10, 0)},
        {"a minimum code size of 1", withByte(good, 13 + 12 + 10, 1)},
        {"a minimum code size of 12", withByte(good, 13 + 12 + 10, 12)},
        {"a minimum code size of 255", withByte(good, 13 + 12 + 10, 255)},
    };
}

TEST(GifDecoderRefuses, MalformedFiles) {
    for (const RefusedCase& test : refusedFiles()) {
        SCOPED_TRACE(test.name);
        // Each file must decode to nothing.
        EXPECT_FALSE(decode(test.file));
    }
}

TEST(GifDecoderRefuses, AndGivesBackWhatItTook) {
    // The blocks taken during the refused decodes must all be given back, leaving the live count
    // where it started.
    const std::int64_t before = liveBlockCount();
    for (const RefusedCase& test : refusedFiles()) decode(test.file);
    EXPECT_EQ(liveBlockCount(), before);
}

}  // namespace
