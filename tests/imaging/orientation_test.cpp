/*
 * Checks that pictures stored turned or mirrored, with an EXIF or TIFF orientation tag saying so,
 * come out upright. The first tests give readExifOrientation bare EXIF blocks from metadata_files,
 * both well formed and damaged, and expect every block that cannot be read to count as AsStored.
 * The later tests build a 3 x 2 grid of coloured 8 x 8 blocks and store it the way each of the
 * eight tags describes. They wrap it as JPEG, PNG, WebP or TIFF and check that decodePicture,
 * readPictureSize and both square-resizing paths give the upright grid back. The OrientedSquares
 * fixture writes its files into a temporary folder for each process and removes the folder after
 * each test.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/working_state.h"
#include "imaging/metadata/exif.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_size.h"
#include "imaging/draw/resize.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"

namespace {

using jpeg_png_files::FileBytes;
using jpeg_png_files::viewOf;
namespace fs = std::filesystem;

// ------------------------------------------------------------- EXIF blocks

Orientation orientationOf(const FileBytes& tiff) { return readExifOrientation(viewOf(tiff)); }

// Overwrites the bytes from offset at onward with values. Nothing here checks the range, so the
// caller must keep at plus the number of values within the block.
void setBytes(FileBytes& bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Each tag value from 1 to 8 is written into a block in each byte order and must read back as
// orientationFromTag maps it. The message names the value and the order that failed.
TEST(ExifOrientation, ReadsTheTagInBothByteOrders) {
    for (const bool bigEndian : {false, true}) {
        for (std::uint16_t value = 1; value <= 8; ++value) {
            EXPECT_EQ(orientationOf(metadata_files::exifWithOrientation(value, bigEndian)), orientationFromTag(value))
                << value << (bigEndian ? " big-endian" : " little-endian");
        }
    }
    // The loop only compares the reader against orientationFromTag itself, so this line pins one
    // mapping on its own.
    EXPECT_EQ(orientationFromTag(6), Orientation::TurnClockwise);
}

// Offsets in the little-endian block: the directory's count at 8, the
// orientation entry at 22 (type at 24, count at 26, value at 30), the link
// to the next directory at 46.
TEST(ExifOrientation, StandsAsStoredForBlocksThatCannotBeTrusted) {
    const FileBytes good = metadata_files::exifWithOrientation(6, false);
    // Each case writes its bytes over a copy of the good block at offset at. If cutTo is not 0,
    // the block is then cut to that length.
    struct Case {
        const char* fault;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
        std::size_t cutTo = 0;  // 0: the whole block
    };
    // The directory holds three 12-byte entries from offset 10, so its link sits at 10 + 3 x 12 =
    // 46, and a count of 4 would run past the block. The two cut cases write 'I' over the 'I'
    // already at offset 0, so only the cut changes the block.
    const Case cases[] = {
        {"no byte-order mark", 0, {'I', 'M'}},
        {"directory past the end", 4, {0xF0, 0xFF, 0xFF, 0x7F}},
        {"directory inside the header", 4, {0x02, 0, 0, 0}},
        {"huge entry count", 8, {0xFF, 0xFF}},
        {"count one beyond the block", 8, {4, 0}},
        {"value zero", 30, {0, 0}},
        {"value nine", 30, {9, 0}},
        {"value as a LONG", 24, {4, 0}},
        {"two values", 26, {2, 0}},
        {"block cut inside the entry", 0, {'I'}, 28},
        {"block of the header alone", 0, {'I'}, 8},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that each fault is tested alone.
        FileBytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        if (c.cutTo != 0) bad.resize(c.cutTo);
        EXPECT_EQ(orientationOf(bad), Orientation::AsStored) << c.fault;
    }
    // The same faults in the big-endian block.
    FileBytes big = metadata_files::exifWithOrientation(6, true);
    setBytes(big, 8, {0xFF, 0xFF});
    EXPECT_EQ(orientationOf(big), Orientation::AsStored) << "huge count, big-endian";
    // The block is rebuilt so that only the offset fault is present. Written most significant byte
    // first, these four bytes give the same offset 0x7FFFFFF0 as the little-endian case.
    big = metadata_files::exifWithOrientation(6, true);
    setBytes(big, 4, {0x7F, 0xFF, 0xFF, 0xF0});
    EXPECT_EQ(orientationOf(big), Orientation::AsStored) << "offset past the end, big-endian";
}

TEST(ExifOrientation, ReadsOnlyTheFirstDirectorySoALoopEndsAtOnce) {
    for (const bool bigEndian : {false, true}) {
        FileBytes looped = metadata_files::exifWithOrientation(3, bigEndian);
        // The link after the directory leads back to the directory itself.
        if (bigEndian) {
            // Offset 8 is where the directory itself starts, written in the block's own byte
            // order.
            setBytes(looped, 46, {0, 0, 0, 8});
        } else {
            setBytes(looped, 46, {8, 0, 0, 0});
        }
        // Tag 3 is found in the first directory and returned, so the call ends even though the
        // link loops.
        EXPECT_EQ(orientationOf(looped), Orientation::Turn180);
        // A directory without the tag, linked to itself, is upright.
        setBytes(looped, bigEndian ? 22 : 22, {0x01, 0x01});
        EXPECT_EQ(orientationOf(looped), Orientation::AsStored);
    }
}

// --------------------------------------------- pictures in eight orientations

// A picture of 3 x 2 blocks of 8 x 8 pixels, each block its own colour, so
// that every turn and mirror of it differs and survives JPEG coding.
struct Grid {
    // Sizes count blocks, not pixels; in pixels each is blockSize times as large.
    std::int32_t width = 0;  // in blocks
    std::int32_t height = 0;
    // Holds width x height entries, and block (x, y) is at index y * width + x.
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, top row first

    // There is no bounds check, so x must lie in [0, width) and y in [0, height).
    std::uint32_t at(std::int32_t x, std::int32_t y) const { return colours[std::size_t(y * width + x)]; }
};

// Row 0 holds the first three colours from left to right, and row 1 holds the last three.
const Grid upright{3, 2, {0xE02010, 0x20C040, 0x2040E0, 0xF0F020, 0x20E0E0, 0x802080}};

// Flips left to right: block x of each row takes block width - 1 - x, so in a 3-wide grid, x 0
// takes x 2.
Grid mirrored(const Grid& grid) {
    Grid out{grid.width, grid.height, {}};
    for (std::int32_t y = 0; y < grid.height; ++y)
        for (std::int32_t x = 0; x < grid.width; ++x) out.colours.push_back(grid.at(grid.width - 1 - x, y));
    return out;
}

// A quarter turn to the left: the right column becomes the top row.
Grid turnedLeft(const Grid& grid) {
    // The width and height swap. Output block (x, y) comes from (grid.width - 1 - y, x). For the 3
    // x 2 upright grid, output (0, 0) is upright (2, 0) and output (1, 0) is upright (2, 1).
    Grid out{grid.height, grid.width, {}};
    for (std::int32_t y = 0; y < out.height; ++y)
        for (std::int32_t x = 0; x < out.width; ++x) out.colours.push_back(grid.at(grid.width - 1 - y, x));
    return out;
}

// Applies the single left turn times times by recursion, so times must be 0 or more. Two turns
// make a half turn, and three make a quarter turn to the right.
Grid turnedLeft(const Grid& grid, int times) { return times == 0 ? grid : turnedLeft(turnedLeft(grid), times - 1); }

// How a camera stores the upright picture under each tag: the tag names the
// turn that undoes it.
Grid storedFor(int tag) {
    // Each case stores the inverse of what the tag asks the decoder to do. Tag 6 asks for a
    // clockwise turn, so the upright grid is stored turned left. Tags 5 and 7 pair a mirror with a
    // quarter turn, and tag 4 pairs a mirror with a half turn. Tag 1 and every other value store
    // the grid upright.
    switch (tag) {
    case 2: return mirrored(upright);
    case 3: return turnedLeft(upright, 2);
    case 4: return turnedLeft(mirrored(upright), 2);
    case 5: return turnedLeft(mirrored(upright));
    case 6: return turnedLeft(upright);
    case 7: return mirrored(turnedLeft(upright));
    case 8: return turnedLeft(upright, 3);
    default: return upright;
    }
}

// Equal to the JPEG coding block size, so with the sampling factors set in jpegOf each grid block
// fills one 8 x 8 JPEG block.
constexpr std::int32_t blockSize = 8;

// Expands each grid block to blockSize x blockSize pixels of three bytes, red first and top row
// first. The upright grid becomes 24 x 16 pixels, which is 1152 bytes.
std::vector<std::uint8_t> rgbSamples(const Grid& grid) {
    std::vector<std::uint8_t> samples;
    for (std::int32_t y = 0; y < grid.height * blockSize; ++y) {
        for (std::int32_t x = 0; x < grid.width * blockSize; ++x) {
            const std::uint32_t colour = grid.at(x / blockSize, y / blockSize);
            samples.insert(samples.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
        }
    }
    return samples;
}

FileBytes jpegOf(const Grid& grid) {
    jpeg_png_files::JpegDescription description;
    description.width = grid.width * blockSize;
    description.height = grid.height * blockSize;
    // Top quality and sampling factors of 1 keep the coding loss small enough for the 3-step
    // tolerance in closeColours.
    description.quality = 100;
    description.lumaHorizontal = 1;
    description.lumaVertical = 1;
    description.samples = rgbSamples(grid);
    return jpeg_png_files::writeJpeg(description);
}

FileBytes pngOf(const Grid& grid) {
    jpeg_png_files::PngDescription description;
    description.width = std::uint32_t(grid.width * blockSize);
    description.height = std::uint32_t(grid.height * blockSize);
    description.colours = jpeg_png_files::PngColours::Rgb;
    for (const std::uint8_t sample : rgbSamples(grid)) description.samples.push_back(sample);
    return jpeg_png_files::writePng(description);
}

FileBytes taggedJpeg(int tag, bool bigEndian) {
    // The pixels are stored turned as storedFor gives them, and the EXIF tag attached to them
    // names the turn that undoes this.
    return metadata_files::withJpegExif(jpegOf(storedFor(tag)), metadata_files::exifWithOrientation(tag, bigEndian));
}

FileBytes taggedPng(int tag, bool bigEndian) {
    return metadata_files::withPngExif(pngOf(storedFor(tag)), metadata_files::exifWithOrientation(tag, bigEndian));
}

webp_tiff_files::RgbaPixels rgbaOf(const Grid& grid) {
    webp_tiff_files::RgbaPixels pixels{grid.width * blockSize, grid.height * blockSize, {}};
    const std::vector<std::uint8_t> rgb = rgbSamples(grid);
    // Adds an opaque alpha of 255 after each RGB triple.
    for (std::size_t i = 0; i < rgb.size(); i += 3) pixels.samples.insert(pixels.samples.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return pixels;
}

// Some writers put a JPEG segment's "Exif\0\0" before a WebP's EXIF block:
// the big-endian blocks carry it.
FileBytes taggedWebP(int tag, bool bigEndian) {
    FileBytes exif = metadata_files::exifWithOrientation(tag, bigEndian);
    // Only the big-endian blocks get the prefix, so every tag is tried both with it and without
    // it.
    if (bigEndian) exif.insert(exif.begin(), {'E', 'x', 'i', 'f', 0, 0});
    return webp_tiff_files::writeLosslessWebPWith(rgbaOf(storedFor(tag)), {}, exif);
}

// A TIFF carries the orientation as a tag of its own.
FileBytes taggedTiff(int tag, bool bigEndian) {
    webp_tiff_files::TiffDescription description = webp_tiff_files::rgbTiffOf(rgbaOf(storedFor(tag)));
    description.orientation = static_cast<std::uint16_t>(tag);
    description.bigEndian = bigEndian;
    return webp_tiff_files::writeTiff(description);
}

// The colour of the picture's pixel in the middle of block (x, y).
std::uint32_t blockColour(const Picture& picture, std::int32_t x, std::int32_t y) {
    // Samples the pixel 4 in from the block's corner, away from the block's edges.
    const std::int32_t px = x * blockSize + blockSize / 2;
    const std::int32_t py = y * blockSize + blockSize / 2;
    // Decoded JPEG pixels are read as 3 bytes each with the bottom row first, and other kinds as 4
    // bytes with the top row first. For block (1, 0) of the 24 x 16 JPEG: px 12, py 4, row 16 - 1
    // - 4 = 11, offset (11 x 24 + 12) x 3 = 828.
    const bool topRowFirst = picture.kind != PictureKind::Jpeg;
    const std::size_t bytesPerPixel = topRowFirst ? 4 : 3;
    const std::int32_t row = topRowFirst ? py : picture.height - 1 - py;
    const std::uint8_t* p = picture.pixels.data() + (std::size_t(row) * picture.width + px) * bytesPerPixel;
    // The bytes lie blue, green, red, so they are reassembled as 0xRRGGBB to compare with the
    // grid.
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Each of the three channels may differ by at most 3, which allows for lossy coding.
bool closeColours(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
    }
    return true;
}

void expectUpright(const Picture& picture, const std::string& name) {
    // The sizes are asserted first, so blockColour never reads beyond the pixels of a picture of
    // the wrong size.
    ASSERT_EQ(picture.width, upright.width * blockSize) << name;
    ASSERT_EQ(picture.height, upright.height * blockSize) << name;
    for (std::int32_t y = 0; y < upright.height; ++y) {
        for (std::int32_t x = 0; x < upright.width; ++x) {
            EXPECT_TRUE(closeColours(blockColour(picture, x, y), upright.at(x, y)))
                << name << " block " << x << "," << y << ": " << std::hex << blockColour(picture, x, y);
        }
    }
}

// Covers 8 tags x 2 byte orders x 4 formats, 64 files in all. Every file must decode to 24 x 16,
// so readPictureSize must also report the size after the turn; for tag 6 the stored pixels are 16
// x 24.
TEST(Orientation, EveryTagDecodesToTheUprightPictureInEachFormat) {
    for (int tag = 1; tag <= 8; ++tag) {
        for (const bool bigEndian : {false, true}) {
            const std::string name = "tag " + std::to_string(tag) + (bigEndian ? " MM" : " II");
            for (const FileBytes& file : {taggedJpeg(tag, bigEndian), taggedPng(tag, bigEndian),
                                          taggedWebP(tag, bigEndian), taggedTiff(tag, bigEndian)}) {
                const std::unique_ptr<Picture> picture = decodePicture(viewOf(file));
                ASSERT_TRUE(picture) << name;
                expectUpright(*picture, name);
                const std::optional<PictureSize> size = readPictureSize(viewOf(file));
                ASSERT_TRUE(size) << name;
                EXPECT_EQ(size->width, picture->width) << name;
                EXPECT_EQ(size->height, picture->height) << name;
            }
        }
    }
}

TEST(Orientation, TheRawNumbersStayAsStoredWhenAsked) {
    const FileBytes file = taggedJpeg(6, false);
    // Tag 6 stores a 16 x 24 picture. With these options the decoder keeps that width and height,
    // so no turn is applied.
    const std::unique_ptr<Picture> picture = decodePicture(viewOf(file), {false, true});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, upright.height * blockSize);
    EXPECT_EQ(picture->height, upright.width * blockSize);
}

// Tag 1 must change nothing. The decoded bytes of a plain file and of the same file with an
// upright tag are compared exactly, using a big-endian block in the JPEG and a little-endian one
// in the PNG.
TEST(Orientation, AnUntaggedOrUprightTaggedFileDecodesExactlyAsBefore) {
    const FileBytes plainJpeg = jpegOf(upright);
    const FileBytes plainPng = pngOf(upright);
    const std::pair<FileBytes, FileBytes> pairs[] = {
        {plainJpeg, metadata_files::withJpegExif(plainJpeg, metadata_files::exifWithOrientation(1, true))},
        {plainPng, metadata_files::withPngExif(plainPng, metadata_files::exifWithOrientation(1, false))},
    };
    for (const auto& [plain, tagged] : pairs) {
        const std::unique_ptr<Picture> a = decodePicture(viewOf(plain));
        const std::unique_ptr<Picture> b = decodePicture(viewOf(tagged));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->pixels.size(), b->pixels.size());
        EXPECT_EQ(std::memcmp(a->pixels.data(), b->pixels.data(), a->pixels.size()), 0);
    }
}

// Every way to the square, the streamed JPEG's way among them, gives the
// square of the upright picture.
class OrientedSquares : public testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so test processes running at the same time do
        // not share files.
        folder_ = fs::temp_directory_path() / ("squarepic-orientation-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The working state is released before the folder its files came from is deleted.
        releaseWorkingState();
        fs::remove_all(folder_);
    }

    // Writes the bytes under folder_ and returns the full path as Text for the resize functions.
    Text fileOf(const std::string& name, const FileBytes& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Text::copyOf(path.string());
    }

    // Squares the file to an edge of 30 and copies outputImage() out, so a result held as expected
    // stays fixed whatever later squares do.
    std::vector<std::uint8_t> square(bool (*make)(const Text&, std::int32_t), const Text& path) {
        EXPECT_TRUE(make(path, 30));
        return {outputImage().data(), outputImage().data() + outputImage().size()};
    }

    fs::path folder_;
};

constexpr DrawingStyle canvasStyle{0x00C0D0E0, StretchQuality::Smooth};

// The one-shot square with the default decoding: upright, in sRGB.
bool squareOnce(const Text& path, std::int32_t edge) { return resizeToSquareOnce(path, edge, canvasStyle); }

// The square from the source kept between squares.
bool squareKept(const Text& path, std::int32_t edge) { return resizeToSquare(path, edge, canvasStyle); }

// Compares byte by byte: the lengths must match, and no two bytes may be more than 4 apart. This
// allows for small differences from coding and resampling.
bool closeSquares(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > 4) return false;
    }
    return true;
}

// The reference is the one-shot square of a plain upright JPEG. JPEG blocks are big-endian on even
// tags and PNG blocks on odd ones, so each format meets both byte orders. The kept path runs twice
// on each JPEG, and the second run uses the source the first one kept.
TEST_F(OrientedSquares, EveryTagSquaresToTheSamePicture) {
    const Text uprightJpeg = fileOf("upright.jpg", jpegOf(upright));
    const std::vector<std::uint8_t> expected = square(squareOnce, uprightJpeg);
    for (int tag = 1; tag <= 8; ++tag) {
        const std::string name = "tag " + std::to_string(tag);
        const Text jpeg = fileOf(name + ".jpg", taggedJpeg(tag, tag % 2 == 0));
        const Text png = fileOf(name + ".png", taggedPng(tag, tag % 2 == 1));
        EXPECT_TRUE(closeSquares(square(squareOnce, jpeg), expected)) << name << " jpeg, once";
        EXPECT_TRUE(closeSquares(square(squareKept, jpeg), expected)) << name << " jpeg, kept";
        EXPECT_TRUE(closeSquares(square(squareKept, jpeg), expected)) << name << " jpeg, from the kept source";
        EXPECT_TRUE(closeSquares(square(squareOnce, png), expected)) << name << " png, once";
        EXPECT_TRUE(closeSquares(square(squareKept, png), expected)) << name << " png, kept";
    }
}

}  // namespace
