// The command-line tool as a user runs it: real files in, real files out.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bmp_icon_files.h"
#include "tool_folder.h"
#include "support/picture_reading.h"
#include "support/gif_pcx_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/saved_files.h"
#include "support/webp_tiff_files.h"

namespace {

using picture_reading::bitmapPixel;
using picture_reading::field32;

namespace fs = std::filesystem;
using FileBytes = std::vector<std::uint8_t>;

// The tests use the fixture's write, path and read for files in its folder, and they read
// stdout.txt and stderr.txt from that folder after a run.
class SquarepicCli : public ToolFolder {
protected:
    // Returns the tool's exit status. The tests treat 0 as success and any non-zero value as
    // failure.
    int run(const std::vector<std::string>& arguments) const { return runTool(arguments); }
};

// Each case writes one source file, decodes it to out.bmp, then checks the bitmap's stored size
// and every pixel, top row first.
TEST_F(SquarepicCli, DecodesEveryFormatAtItsOwnSize) {
    bmp_icon_files::BmpDescription bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000000};

    gif_pcx_files::GifImage image;
    image.width = 2;
    image.height = 1;
    image.indices = {1, 2};
    // The screen is 3 by 2 with four palette entries. The 2 by 1 image uses indices 1 and 2 (red,
    // then blue), so six pixels are expected, the four outside the image black.
    const FileBytes gif = gif_pcx_files::GifWriter(3, 2, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {9, 9, 9}})
                              .image(image)
                              .trailer()
                              .bytes();

    gif_pcx_files::PcxFile pcx8;
    pcx8.xMax = 1;
    pcx8.bytesPerLine = 2;
    // xMax is inclusive, so the picture is 2 wide. Indices 1 and 0 map to palette[1] = {1, 2, 3}
    // and black, giving 0x010203 then 0x000000.
    pcx8.scanLines = {{1, 0}};
    pcx8.palette.assign(256, {0, 0, 0});
    pcx8.palette[1] = {1, 2, 3};
    // The copy keeps the 2-pixel size. At one bit per pixel, the byte 0b01000000 gives bit 0 then
    // bit 1, so black then white, with no palette.
    gif_pcx_files::PcxFile pcx1 = pcx8;
    pcx1.version = 3;
    pcx1.bitsPerPixel = 1;
    pcx1.scanLines = {{0b01000000, 0}};
    pcx1.palette.clear();

    bmp_icon_files::IconEntryDescription entry;
    entry.image.width = 2;
    entry.image.height = 1;
    entry.image.bitCount = 24;
    entry.image.pixels = {0x00FF00, 0x000000};
    entry.image.mask = {0, 1};  // the second pixel shows the white surface through
    bmp_icon_files::IconFileDescription icon;
    icon.entries.push_back(entry);

    jpeg_png_files::PngDescription png;
    png.width = 2;
    png.height = 1;
    png.samples = {10, 20, 30, 255, 10, 20, 30, 0};  // opaque, then fully transparent

    // The same RGBA samples as the PNG, so the same two expected pixels.
    const webp_tiff_files::RgbaPixels webp{2, 1, {10, 20, 30, 255, 10, 20, 30, 0}};
    webp_tiff_files::TiffDescription tiff;
    tiff.width = 2;
    tiff.height = 1;
    tiff.colours = webp_tiff_files::TiffColours::Grey;
    // Grey samples spread to all three channels: 0x40 becomes 0x404040.
    tiff.samples = {0x40, 0xC0};

    const struct {
        const char* name;
        FileBytes bytes;
        std::vector<std::uint32_t> expected;  // top row first
    } cases[] = {
        {"picture.bmp", bmp_icon_files::writeBmp(bmp), bmp.pixels},
        // The image at the top left of its screen; the rest of the screen black.
        {"picture.gif", gif, {0xFF0000, 0x0000FF, 0x000000, 0x000000, 0x000000, 0x000000}},
        // Transparency composited onto white.
        {"picture.png", jpeg_png_files::writePng(png), {0x0A141E, 0xFFFFFF}},
        {"picture.pcx", gif_pcx_files::pcxFile(pcx8), {0x010203, 0x000000}},
        // Two colours: 0 bits black, 1 bits white.
        {"two.pcx", gif_pcx_files::pcxFile(pcx1), {0x000000, 0xFFFFFF}},
        {"picture.ico", bmp_icon_files::writeIconFile(icon), {0x00FF00, 0xFFFFFF}},
        {"picture.webp", webp_tiff_files::writeLosslessWebP(webp), {0x0A141E, 0xFFFFFF}},
        {"picture.tif", webp_tiff_files::writeTiff(tiff), {0x404040, 0xC0C0C0}},
    };
    for (const auto& c : cases) {
        // ASSERT inside the loop ends the whole test at the first case that fails to run.
        ASSERT_EQ(run({"decode", write(c.name, c.bytes), path("out.bmp")}), 0) << c.name;
        const FileBytes out = read("out.bmp");
        // Offsets 18 and 22 hold the bitmap header's width and height. Their product must match
        // the expected count before any pixel is read.
        const std::int32_t width = field32(out.data(), 18);
        ASSERT_EQ(static_cast<std::size_t>(width * field32(out.data(), 22)), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Index to column and row: with the GIF's width of 3, i = 4 is (1, 1).
            EXPECT_EQ(bitmapPixel(out.data(), static_cast<std::int32_t>(i % width), static_cast<std::int32_t>(i / width)),
                      c.expected[i])
                << c.name << " pixel " << i;
        }
    }
}

// The reference is decodeJpegBare on the same bytes. The sizes 33 and 17 are not multiples of 8,
// so the edge blocks are only partly used.
TEST_F(SquarepicCli, DecodesJpegAsLibjpegDoes) {
    jpeg_png_files::JpegDescription description;
    description.width = 33;
    description.height = 17;
    const FileBytes jpeg = jpeg_png_files::writeJpeg(description);
    const auto bare = jpeg_png_files::decodeJpegBare(jpeg_png_files::viewOf(jpeg));
    ASSERT_TRUE(bare.has_value());
    ASSERT_EQ(run({"decode", write("photo.jpg", jpeg), path("out.bmp")}), 0);
    const FileBytes out = read("out.bmp");
    for (std::int32_t y = 0; y < 17; ++y) {
        for (std::int32_t x = 0; x < 33; ++x) {
            // The reference samples are three bytes per pixel, row-major, packed here into
            // 0xRRGGBB for comparison.
            const std::uint8_t* rgb = bare->samples.data() + 3 * (y * 33 + x);
            ASSERT_EQ(bitmapPixel(out.data(), x, y), static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
        }
    }
}

TEST_F(SquarepicCli, ReadsTheSizeAsTheWindowReadsATypedSize) {
    bmp_icon_files::BmpDescription bmp;
    bmp.pixels = {0x336699};
    const std::string source = write("one.bmp", bmp_icon_files::writeBmp(bmp));
    // Every spelling in this list must be read as 200. For example, "2e2", "200abc" and " +200.9"
    // all give 200.
    for (const char* size : {"200", "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x90", "2e2", "200abc", " +200.9"}) {
        ASSERT_EQ(run({"square", source, size, path("square.bmp")}), 0) << size;
        const FileBytes out = read("square.bmp");
        EXPECT_EQ(field32(out.data(), 18), 200) << size;
        // The 54-byte header plus 200 rows of 600 bytes (200 pixels of 3 bytes). 600 is a multiple
        // of 4, so there is no row padding.
        EXPECT_EQ(out.size(), 54u + 600u * 200u) << size;
        // The one-pixel source fills the whole square, so even the far corner keeps its colour.
        EXPECT_EQ(bitmapPixel(out.data(), 199, 199), 0x336699u);
    }
}

// The output's name chooses the format, as in the window; --format
// overrides it. Bitmap names give the very bytes of a .bmp square.
TEST_F(SquarepicCli, TheOutputNameOrFormatChoosesTheFileType) {
    using saved_files::SavedKind;
    bmp_icon_files::BmpDescription bmp;
    bmp.width = bmp.height = 30;
    for (std::uint32_t y = 0; y < 30; ++y) {
        // Red x*8, green y*8, blue (x+y)*4 peak at 232 for x, y ≤ 29, so each fits in its byte.
        for (std::uint32_t x = 0; x < 30; ++x) bmp.pixels.push_back((x * 8) << 16 | (y * 8) << 8 | (x + y) * 4);
    }
    const std::string source = write("source.bmp", bmp_icon_files::writeBmp(bmp));
    // The .bmp square at 23 is the reference; every other output is compared against its pixels.
    ASSERT_EQ(run({"square", source, "23", path("square.bmp")}), 0);
    const FileBytes bitmap = read("square.bmp");
    const auto expected = saved_files::readSaved(bitmap);
    ASSERT_TRUE(expected.has_value());
    const struct {
        std::vector<std::string> options;
        const char* name;
        SavedKind kind;
        // The largest per-channel difference allowed from the reference: zero for lossless
        // outputs, savedJpegLoss for JPEG.
        int allowedDifference;
    } cases[] = {
        {{}, "a.jpg", SavedKind::Jpeg, saved_files::savedJpegLoss},
        {{}, "A.JPEG", SavedKind::Jpeg, saved_files::savedJpegLoss},
        {{}, "b.png", SavedKind::Png, 0},
        {{}, "c.webp", SavedKind::Webp, 0},
        {{}, "d.bmp", SavedKind::Bitmap, 0},
        {{}, "e", SavedKind::Bitmap, 0},
        {{}, "f.txt", SavedKind::Bitmap, 0},
        {{"--format", "png"}, "g.jpg", SavedKind::Png, 0},
        {{"--format=webp"}, "h", SavedKind::Webp, 0},
        {{"--format", "jpg"}, "i.bmp", SavedKind::Jpeg, saved_files::savedJpegLoss},
        {{"--format", "bmp"}, "j.png", SavedKind::Bitmap, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"square", source, "23", path(c.name)};
        // The switches go after the output path, so they must be accepted after the positional
        // arguments.
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run(arguments), 0);
        const FileBytes file = read(c.name);
        EXPECT_EQ(saved_files::kindOf(file), c.kind);
        if (c.kind == SavedKind::Bitmap) {
            // A bitmap output, including the fallback for unknown or missing extensions, must be
            // byte-identical to square.bmp, not merely alike in pixels.
            EXPECT_EQ(file, bitmap);
        }
        const auto pixels = saved_files::readSaved(file);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_EQ(pixels->width, 23);
        EXPECT_EQ(pixels->height, 23);
        EXPECT_LE(saved_files::largestChannelDifference(*pixels, *expected), c.allowedDifference);
    }
    // decode follows the name too.
    ASSERT_EQ(run({"decode", source, path("whole.png")}), 0);
    const auto decoded = saved_files::readSaved(read("whole.png"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 30);
    // Index 31 is x = 1, y = 1 of the 30-wide source, colour 0x080808.
    EXPECT_EQ(decoded->pixels[31], bmp.pixels[31]);
    EXPECT_EQ(saved_files::kindOf(read("whole.png")), SavedKind::Png);

    EXPECT_NE(run({"square", source, "23", path("k.png"), "--format", "gif"}), 0);
    EXPECT_NE(run({"square", source, "23", path("k.png"), "--quality", "5"}), 0);
    // The unsupported format and the quality option each make the run fail, and neither failing
    // run may leave k.png behind.
    EXPECT_FALSE(fs::exists(path("k.png")));
}

// A phone's portrait photo (landscape pixels, turned a quarter by its
// orientation tag) with a Display P3 profile: square turns it upright and
// converts its colours unless told to keep either, in any order.
TEST_F(SquarepicCli, SquareKeepsTheStoredOrientationOrColoursOnlyWhenAsked) {
    jpeg_png_files::JpegDescription description;
    description.width = 40;
    description.height = 24;
    // A 40 by 24 landscape JPEG. The tagged copy adds orientation 6 (a quarter turn) and a Display
    // P3 profile.
    const FileBytes plain = jpeg_png_files::writeJpeg(description);
    const FileBytes tagged = metadata_files::withJpegProfile(
        metadata_files::withJpegExif(plain, metadata_files::exifWithOrientation(6, false)),
        metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3));
    const std::string plainPath = write("plain.jpg", plain);
    const std::string taggedPath = write("tagged.jpg", tagged);
    ASSERT_EQ(run({"square", plainPath, "30", path("plain.bmp")}), 0);
    ASSERT_EQ(run({"square", taggedPath, "30", path("both.bmp")}), 0);
    ASSERT_EQ(run({"square", taggedPath, "30", path("raw.bmp"), "--keep-colours", "--keep-orientation"}), 0);
    ASSERT_EQ(run({"square", taggedPath, "30", path("turned.bmp"), "--keep-colours"}), 0);
    ASSERT_EQ(run({"square", taggedPath, "30", path("converted.bmp"), "--keep-orientation"}), 0);
    // Keeping both gives the untagged file's exact bytes, so the tags alone account for every
    // difference.
    EXPECT_EQ(read("raw.bmp"), read("plain.bmp"));
    const FileBytes both = read("both.bmp");
    // Each single switch changes the result from the full conversion, and each also differs from
    // plain, so each switch leaves the other step working.
    for (const char* name : {"plain.bmp", "turned.bmp", "converted.bmp"}) EXPECT_NE(read(name), both) << name;
    EXPECT_NE(read("turned.bmp"), read("plain.bmp"));
    EXPECT_NE(read("converted.bmp"), read("plain.bmp"));
}

TEST_F(SquarepicCli, FailsWithAReasonAndKeepsTheOldFile) {
    bmp_icon_files::BmpDescription bmp;
    const std::string source = write("one.bmp", bmp_icon_files::writeBmp(bmp));
    const std::string words = write("words.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'y', 'o', 'u'});
    // A three-byte file that the four failing runs below must leave untouched.
    write("keep.bmp", {'o', 'l', 'd'});
    EXPECT_NE(run({"square", words, "50", path("keep.bmp")}), 0);
    EXPECT_NE(run({"square", source, "-20", path("keep.bmp")}), 0);  // an empty square
    EXPECT_NE(run({"square", source, "50", path("no folder/out.bmp")}), 0);
    EXPECT_NE(run({"decode", words, path("keep.bmp")}), 0);
    EXPECT_EQ(read("keep.bmp"), (FileBytes{'o', 'l', 'd'}));
    // Some reason must have been written to standard error.
    const FileBytes reason = read("stderr.txt");
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(run({"square", source}), 0);  // usage
}

// --help and -h anywhere show the usage on standard output and succeed,
// whatever else the arguments say; after "--" they are names.
TEST_F(SquarepicCli, HelpAnywhereShowsTheUsage) {
    // Help requests after other words, among batch switches and beside a missing input. Each must
    // exit 0 and print the usage.
    const std::vector<std::vector<std::string>> asks = {
        {"--help"},
        {"-h"},
        {"batch", "--help"},
        {"batch", "300", path("out"), "-h"},
        {"batch", "--format", "png", "--help", "--jobs"},
        {"square", "--help"},
        {"decode", path("missing.png"), "-h"},
    };
    for (const std::vector<std::string>& arguments : asks) {
        EXPECT_EQ(run(arguments), 0) << arguments.back();
        const FileBytes shown = read("stdout.txt");
        // min keeps the six-character prefix within shorter outputs.
        EXPECT_EQ(std::string(shown.begin(), shown.begin() + std::min<std::size_t>(shown.size(), 6)), "usage:")
            << arguments.back();
    }
    // No help run may create the batch's output folder.
    EXPECT_FALSE(fs::exists(path("out")));
    // After "--", "--help" is taken as an input name, so the batch fails with status 1.
    EXPECT_EQ(run({"batch", "4", path("out"), "--", "--help"}), 1);  // a missing input named --help
}

}  // namespace
