// `squarepic-cli batch` as a user runs it: real folders in, real files out.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bmp_icon_files.h"
#include "support/gif_pcx_files.h"
#include "support/jpeg_png_files.h"
#include "support/saved_files.h"
#include "support/webp_tiff_files.h"
#include "support/picture_reading.h"
#include "tool_folder.h"

namespace {

namespace fs = std::filesystem;
using picture_reading::bitmapPixel;
using picture_reading::field32;
using FileBytes = std::vector<std::uint8_t>;

// The result of one run of the tool. The status stays -1 when the tool did not exit normally, for
// instance when a signal ended it.
struct Finished {
    int status = -1;
    std::string out;  // standard output, or all the terminal showed
    // Standard error. It is only filled from a file, so it stays empty on a terminal run, where
    // the terminal carries both streams into out.
    std::string err;
};

// Reads the whole file as raw bytes, with no newline translation, so output is compared exactly. A
// file that cannot be opened gives an empty string rather than an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Four distinct colours a row, so every column and row is told apart.
FileBytes patternBmp(std::int32_t width, std::int32_t height) {
    // The BMP takes its size from the description and its pixels from the shared colour pattern,
    // which patternPixel regenerates to tell which source pixel should appear where.
    bmp_icon_files::BmpDescription bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels = bmp_icon_files::colourPattern(width, height);
    return bmp_icon_files::writeBmp(bmp);
}

// Builds only y + 1 rows of the pattern, enough to index row y, and masks off the top byte so the
// value compares with the 0xRRGGBB values read from the squares. For example, width 4 with x 1 and
// y 1 reads index 5 of a 4 x 2 pattern.
std::uint32_t patternPixel(std::int32_t width, std::int32_t x, std::int32_t y) {
    return bmp_icon_files::colourPattern(width, y + 1)[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF;
}

// Runs the tool inside the folder that ToolFolder provides. Files are named relative to that
// folder, so every test's inputs and outputs stay inside it.
class BatchCli : public ToolFolder {
protected:
    // Checks a path relative to the test folder, so a test can tell whether a run created or left
    // out a file or folder.
    bool exists(const std::string& relative) const { return fs::exists(folder_ / relative); }

    // Runs the tool with its output going to files, and reads them.
    Finished run(const std::vector<std::string>& arguments) const {
        // The status comes straight from runTool. out and err are read afterwards from stdout.txt
        // and stderr.txt in the test folder.
        const int status = runTool(arguments);
        return {status, readText(path("stdout.txt")), readText(path("stderr.txt"))};
    }

    // Runs the tool on a pseudo-terminal; out is everything it showed.
    Finished runOnTerminal(const std::vector<std::string>& arguments) const {
        // The tool's path from SQUAREPIC_CLI becomes argv[0]. The argv pointers point into words,
        // so words must live until execv has taken them.
        std::vector<std::string> words = {SQUAREPIC_CLI};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        // execv needs the argument list to end in a null pointer.
        argv.push_back(nullptr);
        int terminal = -1;
        // forkpty gives the child a pseudo-terminal as its standard input, output and error, so
        // the tool believes it is on a terminal. The parent gets the other end in terminal.
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        // Only the child runs this. If execv fails, _exit ends the child at once with 127, so it
        // never returns into the test runner and never flushes stdio buffers copied from the
        // parent.
        if (child == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // From here on, only the parent runs.
        Finished result;
        char buffer[4096];
        // Collects everything the tool showed, until the read gives 0 or fails. On Linux, reading
        // the master end once the child's side has closed fails, and that ends the loop.
        for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
        ::close(terminal);
        // waitpid is called only after the terminal is drained, so the child is never blocked
        // writing to a full terminal while the parent waits.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal has no exit status, so the result reports -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

// One batch over seven kinds of picture must give, for each, exactly the bytes that `square`
// writes for that picture alone at the same size.
TEST_F(BatchCli, BitmapSquaresAreTheBytesThatSquareWrites) {
    jpeg_png_files::JpegDescription jpeg;
    jpeg.width = 33;
    jpeg.height = 17;
    jpeg_png_files::PngDescription png;
    png.width = 5;
    png.height = 3;
    png.samples = jpeg_png_files::patternSamples(5, 3, 4, 8);
    bmp_icon_files::IconFileDescription icon;
    bmp_icon_files::IconEntryDescription entry;
    entry.image = bmp_icon_files::patternedIconImage(6, 4, 24);  // its mask shows the paper
    icon.entries.push_back(entry);
    // The GIF's canvas is 4 x 3, but its one image covers only 3 x 2 at the origin, so part of the
    // canvas is left uncovered.
    const FileBytes gif = gif_pcx_files::GifWriter(4, 3, gif_pcx_files::primary::colourTable)
                              .image(gif_pcx_files::imageAt(0, 0, 3, 2, {0, 1, 2, 3, 2, 1}))
                              .trailer()
                              .bytes();
    const struct {
        const char* name;
        FileBytes bytes;
    } pictures[] = {
        {"in/photo.jpg", jpeg_png_files::writeJpeg(jpeg)},
        {"in/clear.png", jpeg_png_files::writePng(png)},
        {"in/flat.bmp", patternBmp(7, 3)},
        {"in/anim.gif", gif},
        {"in/small.ico", bmp_icon_files::writeIconFile(icon)},
        {"in/alpha.webp", webp_tiff_files::writeLosslessWebP(webp_tiff_files::rgbaPattern(9, 5, true))},
        {"in/scan.tif", webp_tiff_files::writeTiff(webp_tiff_files::rgbTiffOf(webp_tiff_files::rgbaPattern(8, 6, false)))},
    };
    // Writes every input first, so the single batch run below sees all seven together.
    for (const auto& picture : pictures) write(picture.name, picture.bytes);
    // The batch is run with no format given, and the later comparisons expect .bmp squares from
    // it.
    ASSERT_EQ(run({"batch", "23", path("out"), path("in")}).status, 0);
    for (const auto& picture : pictures) {
        // square.bmp is rewritten for each picture and compared straight away, so one file serves
        // all seven pictures.
        ASSERT_EQ(run({"square", path(picture.name), "23", path("square.bmp")}).status, 0) << picture.name;
        // The square keeps the input's stem and takes .bmp, so in/photo.jpg is expected as
        // out/photo.bmp.
        const std::string stem = fs::path(picture.name).stem().string();
        EXPECT_EQ(read("out/" + stem + ".bmp"), read("square.bmp")) << picture.name;
    }
}

// The PNG and JPEG squares are checked against the BMP square from the same folder. The three
// formats differ in extension, so the three runs into out never meet an existing square.
TEST_F(BatchCli, PngAndJpegSquaresReadBackAsTheBitmapSquare) {
    write("in/wide.bmp", patternBmp(8, 4));
    ASSERT_EQ(run({"batch", "16", path("out"), path("in")}).status, 0);
    ASSERT_EQ(run({"batch", "16", path("out"), path("in"), "--format", "png"}).status, 0);
    ASSERT_EQ(run({"batch", "16", path("out"), path("in"), "--format=jpeg", "--quality", "100"}).status, 0);
    const FileBytes bitmap = read("out/wide.bmp");
    const FileBytes png = read("out/wide.png");
    // The decoded PNG is read as blue, green, blue, alpha bytes, four a pixel: 16 x 16 x 4 = 1024
    // in all.
    const auto pngPixels = jpeg_png_files::decodePngBare(jpeg_png_files::viewOf(png));
    ASSERT_TRUE(pngPixels.has_value());
    ASSERT_EQ(pngPixels->size(), 16u * 16u * 4u);
    const auto jpeg = jpeg_png_files::decodeJpegBare(jpeg_png_files::viewOf(read("out/wide.jpg")));
    ASSERT_TRUE(jpeg.has_value());
    ASSERT_EQ(jpeg->width, 16);
    ASSERT_EQ(jpeg->height, 16);
    ASSERT_EQ(jpeg->channels, 3);
    for (std::int32_t y = 0; y < 16; ++y) {
        for (std::int32_t x = 0; x < 16; ++x) {
            const std::uint32_t expected = bitmapPixel(bitmap.data(), x, y);
            const std::uint8_t* bgra = pngPixels->data() + 4 * (y * 16 + x);
            // Packs blue, green and red back into 0xRRGGBB to match bitmapPixel.
            EXPECT_EQ(static_cast<std::uint32_t>(bgra[2] << 16 | bgra[1] << 8 | bgra[0]), expected);
            EXPECT_EQ(bgra[3], 255);
            const std::uint8_t* rgb = jpeg->samples.data() + 3 * (y * 16 + x);
            for (int channel = 0; channel < 3; ++channel) {
                // The JPEG samples come red first, so channel 0 takes bits 16 to 23, channel 1
                // bits 8 to 15 and channel 2 bits 0 to 7. The tolerance of 12 allows for lossy
                // coding, even at quality 100.
                const int wanted = static_cast<int>(expected >> (16 - 8 * channel) & 0xFF);
                EXPECT_NEAR(rgb[channel], wanted, 12) << x << "," << y;
            }
        }
    }
    // The quality reaches the encoder.
    ASSERT_EQ(run({"batch", "16", path("low"), path("in"), "--format", "jpeg", "--quality", "5"}).status, 0);
    // At quality 5 the file must be smaller than at 100, which shows that --quality is passed on
    // to the encoder.
    EXPECT_LT(read("low/wide.jpg").size(), read("out/wide.jpg").size());
}

// The WebP square is read back and compared exactly with the BMP square's pixels, so any loss in
// coding would fail the test.
TEST_F(BatchCli, WebpSquaresAreLosslessCopiesOfTheBitmapSquare) {
    write("in/wide.bmp", patternBmp(8, 4));
    ASSERT_EQ(run({"batch", "16", path("out"), path("in")}).status, 0);
    ASSERT_EQ(run({"batch", "16", path("out"), path("in"), "--format", "webp"}).status, 0);
    const FileBytes webp = read("out/wide.webp");
    EXPECT_EQ(saved_files::kindOf(webp), saved_files::SavedKind::Webp);
    const auto pixels = saved_files::readSaved(webp);
    const auto expected = saved_files::readSaved(read("out/wide.bmp"));
    ASSERT_TRUE(pixels.has_value());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(pixels->width, 16);
    EXPECT_EQ(pixels->pixels, expected->pixels);
}

// The fits of the batch and of `square` place the picture alike, pixel for
// pixel: 4 x 2 and 2 x 4 pictures on a square of 4, where every source
// pixel covers whole target pixels, so the exact stretch copies them.
TEST_F(BatchCli, EachFitPlacesThePictureInItsSquare) {
    // A 4 x 2 picture and a 2 x 4 picture go in separate folders, so each batch run squares
    // exactly one of them.
    write("wide/wide.bmp", patternBmp(4, 2));
    write("tall/tall.bmp", patternBmp(2, 4));
    // Matches the "#102030" given with --background in the pad cases.
    const std::uint32_t background = 0x102030;
    using Source = std::function<std::optional<std::pair<int, int>>(int x, int y)>;
    // Each case gives the fit arguments, the folder to square, and a map from square pixel to
    // source pixel. For example, stretching the wide picture maps square (3,3) to source (3,1).
    const struct {
        std::vector<std::string> fit;
        const char* folder;
        // The source pixel behind a square pixel, or nothing for background.
        Source source;
    } cases[] = {
        {{"--fit", "stretch"}, "wide", [](int x, int y) { return std::make_pair(x, y / 2); }},
        {{"--fit", "stretch"}, "tall", [](int x, int y) { return std::make_pair(x / 2, y); }},
        // The centred 2 x 2 square, stretched to 4 x 4.
        {{"--fit", "crop"}, "wide", [](int x, int y) { return std::make_pair(1 + x / 2, y / 2); }},
        {{"--fit", "crop"}, "tall", [](int x, int y) { return std::make_pair(x / 2, 1 + y / 2); }},
        // The square nearest the focus, held to the picture.
        {{"--fit", "crop", "--focus", "0,0"}, "wide", [](int x, int y) { return std::make_pair(x / 2, y / 2); }},
        {{"--fit", "crop", "--focus", "0.9,0.5"}, "wide", [](int x, int y) { return std::make_pair(2 + x / 2, y / 2); }},
        {{"--fit", "crop", "--focus", "0.5,1"}, "tall", [](int x, int y) { return std::make_pair(x / 2, 2 + y / 2); }},
        // The whole picture at its own size, centred.
        {{"--fit", "pad", "--background", "#102030"}, "wide",
         [](int x, int y) -> std::optional<std::pair<int, int>> {
             // The 4 x 2 picture is centred on a square of 4, so rows 1 and 2 hold it and rows 0
             // and 3 are ground.
             if (y < 1 || y > 2) return std::nullopt;
             return std::make_pair(x, y - 1);
         }},
        {{"--fit", "pad", "--background", "#102030"}, "tall",
         [](int x, int y) -> std::optional<std::pair<int, int>> {
             // The 2 x 4 picture padded into 4 fills columns 1 and 2 only.
             if (x < 1 || x > 2) return std::nullopt;
             return std::make_pair(x - 1, y);
         }},
    };
    // Each case writes to its own numbered output folder. A square already there would otherwise
    // be kept, and the later cases would check the first case's file.
    int number = 0;
    for (const auto& c : cases) {
        const std::string out = "out-" + std::to_string(++number);
        std::vector<std::string> batch = {"batch", "4", path(out), path(c.folder)};
        batch.insert(batch.end(), c.fit.begin(), c.fit.end());
        ASSERT_EQ(run(batch).status, 0);
        const FileBytes square = read(out + "/" + c.folder + ".bmp");
        // Offset 18 of a BMP holds its width, which must be the asked-for edge of 4.
        ASSERT_EQ(field32(square.data(), 18), 4);
        const int sourceWidth = std::string(c.folder) == "wide" ? 4 : 2;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const auto at = c.source(x, y);
                // A square pixel with a source must carry that source pixel's pattern colour. Any
                // other square pixel must carry the background.
                const std::uint32_t expected = at ? patternPixel(sourceWidth, at->first, at->second) : background;
                EXPECT_EQ(bitmapPixel(square.data(), x, y), expected)
                    << c.fit[1] << " " << number << " " << c.folder << " " << x << "," << y;
            }
        }
        // The same picture and fit are given to `square`, and its file must match the batch's
        // square byte for byte.
        std::vector<std::string> one = {"square", path(std::string(c.folder) + "/" + c.folder + ".bmp"), "4",
                                        path(out + "/one.bmp")};
        one.insert(one.end(), c.fit.begin(), c.fit.end());
        ASSERT_EQ(run(one).status, 0);
        EXPECT_EQ(read(out + "/one.bmp"), square) << "square and batch differ in case " << number;
    }
}

// The automatic focus takes the crop to the one thing in a flat picture.
TEST_F(BatchCli, TheAutomaticFocusCropsToWhatDrawsTheEye) {
    // A 60 x 20 grey picture whose only feature is an 8 x 8 checkered patch at columns 50 to 57
    // and rows 6 to 13.
    bmp_icon_files::BmpDescription bmp;
    bmp.width = 60;
    bmp.height = 20;
    const auto object = [](int x, int y) { return x >= 50 && x < 58 && y >= 6 && y < 14; };
    for (int y = 0; y < 20; ++y) {
        // Inside the patch, only pixels where x + y is odd are light, which gives a checkerboard
        // of light and grey.
        for (int x = 0; x < 60; ++x) bmp.pixels.push_back(object(x, y) && (x + y) % 2 ? 0xF0F0F0u : 0x808080u);
    }
    write("in/thing.bmp", bmp_icon_files::writeBmp(bmp));
    // The picture is 20 high and the square is 20, so cropping takes a 20 x 20 window with no
    // scaling.
    ASSERT_EQ(run({"square", path("in/thing.bmp"), "20", path("crop.bmp"), "--fit", "crop", "--focus", "attention"})
                  .status,
              0);
    // Of the squares that hold the object and the edge around it, the one
    // nearest the middle.
    const int left = 39;
    const FileBytes square = read("crop.bmp");
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The square must equal source columns 39 to 58. That window holds the patch and the
            // grey column 58 beside it, one column left of the rightmost possible window, which
            // starts at 40.
            ASSERT_EQ(bitmapPixel(square.data(), x, y), bmp.pixels[std::size_t(y) * 60 + left + x]) << x << "," << y;
        }
    }
}

// A pad's clear ground is clear where the file keeps transparency and
// white where it does not; a blurred ground takes the picture's colours on
// its side, and leaves the picture as drawn.
TEST_F(BatchCli, PadGroundsAreClearWhiteOrThePictureBlurred) {
    // A 16 x 8 picture: its left half is 0xC02010, mostly red, and its right half is 0x1020C0,
    // mostly blue. Padded to 16, it takes rows 4 to 11.
    bmp_icon_files::BmpDescription bmp;
    bmp.width = 16;
    bmp.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) bmp.pixels.push_back(x < 8 ? 0xC02010u : 0x1020C0u);
    }
    write("in/halves.bmp", bmp_icon_files::writeBmp(bmp));
    ASSERT_EQ(run({"square", path("in/halves.bmp"), "16", path("clear.png"), "--fit", "pad", "--background",
                   "transparent"})
                  .status,
              0);
    const FileBytes png = read("clear.png");
    const std::optional<std::vector<std::uint8_t>> clear = jpeg_png_files::decodePngBare(jpeg_png_files::viewOf(png));
    ASSERT_TRUE(clear);
    // Four bytes a pixel, with alpha as the fourth.
    const auto alphaAt = [&](int x, int y) { return (*clear)[(std::size_t(y) * 16 + x) * 4 + 3]; };
    // Both corners lie in the ground rows, so they must be fully clear in the PNG.
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(15, 15), 0);
    // Row 4 is the first row of the picture, so this pixel is opaque.
    EXPECT_EQ(alphaAt(0, 4), 255);

    // The same transparent ground written as a BMP must come out white, as the following check
    // requires.
    ASSERT_EQ(run({"square", path("in/halves.bmp"), "16", path("white.bmp"), "--fit", "pad", "--background",
                   "transparent"})
                  .status,
              0);
    EXPECT_EQ(bitmapPixel(read("white.bmp").data(), 0, 0), 0xFFFFFFu);

    // A blurred ground takes the picture's colours from its side.
    ASSERT_EQ(run({"square", path("in/halves.bmp"), "16", path("blur.bmp"), "--fit", "pad", "--background", "blur"})
                  .status,
              0);
    const FileBytes blurred = read("blur.bmp");
    const std::uint32_t topLeft = bitmapPixel(blurred.data(), 0, 0);
    const std::uint32_t bottomRight = bitmapPixel(blurred.data(), 15, 15);
    // The top-left ground lies on the red half's side, so its red must exceed its blue. The
    // bottom-right ground lies on the blue side.
    EXPECT_GT(topLeft >> 16 & 0xFF, topLeft & 0xFF) << std::hex << topLeft;
    EXPECT_GT(bottomRight & 0xFF, bottomRight >> 16 & 0xFF) << std::hex << bottomRight;
    // Pixels inside rows 4 to 11 keep the picture's exact colours, unblurred.
    EXPECT_EQ(bitmapPixel(blurred.data(), 2, 6), 0xC02010u);
    EXPECT_EQ(bitmapPixel(blurred.data(), 13, 9), 0x1020C0u);
}

// A BMP is built from the JPEG's own decoded samples. With --exact, the JPEG's crop and pad
// squares must then equal the BMP's, byte for byte.
TEST_F(BatchCli, AJpegIsCroppedAndPaddedAsTheSamePixelsInABitmapAre) {
    jpeg_png_files::JpegDescription description;
    description.width = 24;
    description.height = 40;
    const FileBytes jpeg = jpeg_png_files::writeJpeg(description);
    const auto decoded = jpeg_png_files::decodeJpegBare(jpeg_png_files::viewOf(jpeg));
    ASSERT_TRUE(decoded.has_value());
    bmp_icon_files::BmpDescription bmp;
    bmp.width = 24;
    bmp.height = 40;
    // Three samples make each pixel, packed as 0xRRGGBB.
    for (std::size_t i = 0; i < decoded->samples.size(); i += 3) {
        bmp.pixels.push_back(std::uint32_t(decoded->samples[i]) << 16 | decoded->samples[i + 1] << 8 |
                             decoded->samples[i + 2]);
    }
    write("jpeg/tall.jpg", jpeg);
    write("bmp/tall.bmp", bmp_icon_files::writeBmp(bmp));
    for (const std::string fit : {"crop", "pad"}) {
        ASSERT_EQ(run({"batch", "9", path("from-jpeg-" + fit), path("jpeg"), "--fit", fit, "--exact"}).status, 0);
        ASSERT_EQ(run({"batch", "9", path("from-bmp-" + fit), path("bmp"), "--fit", fit}).status, 0);
        EXPECT_EQ(read("from-jpeg-" + fit + "/tall.bmp"), read("from-bmp-" + fit + "/tall.bmp")) << fit;
    }
}

// A 2 x 1 PNG padded to 2 sits in row 0, so row 1 is all ground.
TEST_F(BatchCli, PaddingCompositesTransparencyOntoTheBackground) {
    jpeg_png_files::PngDescription png;
    png.width = 2;
    png.height = 1;
    png.samples = {10, 20, 30, 255, 10, 20, 30, 0};  // opaque, then fully transparent
    write("in/clear.png", jpeg_png_files::writePng(png));
    ASSERT_EQ(run({"batch", "2", path("out"), path("in"), "--fit", "pad", "--background", "000080"}).status, 0);
    const FileBytes square = read("out/clear.bmp");
    // The opaque pixel keeps its colour: 10, 20 and 30 make 0x0A141E.
    EXPECT_EQ(bitmapPixel(square.data(), 0, 0), 0x0A141Eu);
    // The fully transparent pixel shows only the background, given here as "000080" without a '#'.
    EXPECT_EQ(bitmapPixel(square.data(), 1, 0), 0x000080u);
    EXPECT_EQ(bitmapPixel(square.data(), 0, 1), 0x000080u);
}

TEST_F(BatchCli, SkipsFilesThatAreNoPicturesAndKeepsExistingSquares) {
    const std::string keptNote = "1 already there kept as they were, whatever their size or fit; "
                                 "--overwrite replaces them\n";
    write("in/photo.bmp", patternBmp(3, 3));
    write("in/notes.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'y', 'o', 'u'});
    // An existing output named like the square. The first run must leave it alone.
    write("out/photo.bmp", {'o', 'l', 'd'});
    Finished result = run({"batch", "5", path("out"), path("in")});
    EXPECT_EQ(result.status, 0);
    // The text file is counted as not a picture, and the existing square as already there, with a
    // note on how to replace it.
    EXPECT_EQ(result.out, "0 squared, 1 already there, 1 not pictures, 0 failed\n" + keptNote);
    EXPECT_EQ(read("out/photo.bmp"), (FileBytes{'o', 'l', 'd'}));
    EXPECT_FALSE(exists("out/notes.bmp"));

    result = run({"batch", "5", path("out"), path("in"), "--overwrite"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "1 squared, 0 already there, 1 not pictures, 0 failed\n");
    // A 5 x 5 24-bit BMP: a 54-byte header, then 5 rows of 15 bytes padded to 16, 134 bytes in
    // all.
    EXPECT_EQ(read("out/photo.bmp").size(), 54u + 16u * 5u);

    // Another size keeps the square of the last run, and says so.
    result = run({"batch", "7", path("out"), path("in"), "--fit", "crop"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "0 squared, 1 already there, 1 not pictures, 0 failed\n" + keptNote);
    EXPECT_EQ(read("out/photo.bmp").size(), 54u + 16u * 5u);
}

TEST_F(BatchCli, AFileThatFailsDoesNotStopTheOthers) {
    write("in/a.bmp", patternBmp(3, 2));
    jpeg_png_files::PngDescription png;
    png.samples = jpeg_png_files::patternSamples(png.width, png.height, 4, 8);
    FileBytes broken = jpeg_png_files::writePng(png);
    // Cutting the PNG to 40 bytes keeps its start but leaves no image data.
    broken.resize(40);  // the header, then nothing
    write("in/b.png", broken);
    write("in/c.bmp", patternBmp(2, 3));
    write("in/d.bmp", patternBmp(2, 2));
    // A folder sits where d.bmp's square would go, so writing that square fails even with
    // --overwrite.
    fs::create_directories(folder_ / "out/d.bmp");  // a folder where the square should go
    const Finished result = run({"batch", "6", path("out"), path("in"), "--overwrite", "--jobs", "2"});
    // The status is 1 when any file failed, while the two good files are still squared.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "2 squared, 0 already there, 0 not pictures, 2 failed\n");
    EXPECT_NE(result.err.find(path("in/b.png") + ": not a picture this program can read"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(path("in/d.bmp") + ": " + path("out/d.bmp") + " cannot be written"), std::string::npos)
        << result.err;
    // Width 6 shows these are new squares of the asked-for size.
    EXPECT_EQ(field32(read("out/a.bmp").data(), 18), 6);
    EXPECT_EQ(field32(read("out/c.bmp").data(), 18), 6);
}

TEST_F(BatchCli, SquaresKeepTheirPathsRelativeToTheirFolder) {
    write("in/top.bmp", patternBmp(2, 2));
    write("in/sub/deeper/low.gif", gif_pcx_files::GifWriter(2, 2, gif_pcx_files::primary::colourTable)
                                       .image(gif_pcx_files::solidImage(2, 2, 1))
                                       .trailer()
                                       .bytes());
    write("alone/single.bmp", patternBmp(2, 2));
    // Without --recursive, the subfolder is not entered. A file given directly lands at the top of
    // the output folder.
    ASSERT_EQ(run({"batch", "3", path("flat"), path("in"), path("alone/single.bmp")}).status, 0);
    EXPECT_TRUE(exists("flat/top.bmp"));
    EXPECT_TRUE(exists("flat/single.bmp"));
    EXPECT_FALSE(exists("flat/sub"));
    ASSERT_EQ(run({"batch", "3", path("deep"), path("in"), "--recursive"}).status, 0);
    EXPECT_TRUE(exists("deep/top.bmp"));
    // With --recursive, the square keeps the subfolder path sub/deeper below the output folder.
    EXPECT_EQ(bitmapPixel(read("deep/sub/deeper/low.bmp").data(), 2, 2), gif_pcx_files::primary::green);
}

TEST_F(BatchCli, NeverTakesASquareForAnInput) {
    write("in/a.bmp", patternBmp(2, 2));
    write("in/sub/b.bmp", patternBmp(2, 2));
    // The output folder inside the input, which is also named twice.
    const std::vector<std::string> arguments = {"batch", "4", path("in/squares"), path("in"), path("in/"),
                                                "--recursive", "--overwrite"};
    // The second round also --overwrite squares exactly two files, so the squares written into
    // in/squares in the first round are never taken as inputs.
    for (int round = 0; round < 2; ++round) {
        const Finished result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "2 squared, 0 already there, 0 not pictures, 0 failed\n");
    }
    EXPECT_TRUE(exists("in/squares/a.bmp"));
    EXPECT_TRUE(exists("in/squares/sub/b.bmp"));
    EXPECT_FALSE(exists("in/squares/squares"));

    // The output folder as an input, and a square that would replace its own picture.
    const Finished own = run({"batch", "4", path("in"), path("in/squares"), path("in/a.bmp"), "--overwrite"});
    // Naming the output folder's own parent as the output, with in/squares as an input, is refused
    // for that input. a.bmp's square would overwrite a.bmp itself.
    EXPECT_EQ(own.status, 1);
    EXPECT_NE(own.err.find("in/squares: is the output folder or lies inside it"), std::string::npos) << own.err;
    EXPECT_NE(own.err.find("in/a.bmp: its square would replace a file of this batch"), std::string::npos) << own.err;
    // a.bmp is still the 2-pixel-wide original.
    EXPECT_EQ(field32(read("in/a.bmp").data(), 18), 2);
}

// same.bmp and same.gif would both become out/same.bmp. One is refused, and the run ends with
// status 1.
TEST_F(BatchCli, TwoPicturesWithOneSquareAreNotBothWritten) {
    write("in/same.bmp", patternBmp(2, 2));
    write("in/same.gif", gif_pcx_files::GifWriter(2, 2, gif_pcx_files::primary::colourTable)
                             .image(gif_pcx_files::solidImage(2, 2, 1))
                             .trailer()
                             .bytes());
    const Finished result = run({"batch", "4", path("out"), path("in")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(path("in/same.gif") + ": has the same square as " + path("in/same.bmp")),
              std::string::npos)
        << result.err;
    // The square written is the BMP's, since its top-left pixel matches the BMP pattern's.
    EXPECT_EQ(bitmapPixel(read("out/same.bmp").data(), 0, 0), patternPixel(2, 0, 0));
}

// The squares in a folder and below it, by their paths relative to it.
std::set<std::string> squaresIn(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Relative paths with '/' separators, so sets from different output folders compare as
        // equal.
        if (entry.is_regular_file()) found.insert(entry.path().lexically_relative(folder).generic_string());
    }
    return found;
}

TEST_F(BatchCli, ShardsSplitTheBatchWhateverTheOrderOfItsInputs) {
    for (int i = 0; i < 8; ++i) {
        // Every input has a different size, so each square's bytes are distinct.
        write("one/p" + std::to_string(i) + ".bmp", patternBmp(2 + i, 2));
        write("two/sub/q" + std::to_string(i) + ".bmp", patternBmp(2, 2 + i));
    }
    ASSERT_EQ(run({"batch", "5", path("whole"), path("one"), path("two"), "--recursive"}).status, 0);
    const std::set<std::string> whole = squaresIn(folder_ / "whole");
    ASSERT_EQ(whole.size(), 16u);

    std::set<std::string> united;
    // Each of the three shards is run with its inputs in forward order and in reverse order, with
    // a trailing slash and the --shard= form.
    for (int k = 1; k <= 3; ++k) {
        const std::string shard = std::to_string(k) + "/3";
        const std::string forward = "forward" + std::to_string(k);
        const std::string backward = "backward" + std::to_string(k);
        const Finished inOrder =
            run({"batch", "5", path(forward), path("one"), path("two"), "--recursive", "--shard", shard});
        ASSERT_EQ(inOrder.status, 0) << inOrder.err;
        const Finished reversed =
            run({"batch", "5", path(backward), path("two/"), path("one"), "--recursive", "--shard=" + shard});
        ASSERT_EQ(reversed.status, 0) << reversed.err;
        const std::set<std::string> squares = squaresIn(folder_ / forward);
        EXPECT_FALSE(squares.empty()) << shard;
        // The reversed run must pick the same files, so shard membership does not depend on input
        // order.
        EXPECT_EQ(squaresIn(folder_ / backward), squares) << shard;
        for (const std::string& square : squares) {
            // insert reports false for a name already seen, which would mean two shards both
            // squared it.
            EXPECT_TRUE(united.insert(square).second) << square << " is in two shards";
            EXPECT_EQ(read(forward + "/" + square), read("whole/" + square)) << square;
        }
    }
    // Together, the three shards give exactly the files of the unsharded run.
    EXPECT_EQ(united, whole);
}

TEST_F(BatchCli, RefusesAShardOutsideOneToN) {
    write("in/a.bmp", patternBmp(2, 2));
    const struct {
        const char* shard;
        const char* message;
    } refused[] = {
        {"0/3", "--shard 0/3: the shard K must be 1 to 3"},
        {"4/3", "--shard 4/3: the shard K must be 1 to 3"},
        {"1/0", "--shard takes K/N"},
        {"two/3", "--shard takes K/N"},
        {"2", "--shard takes K/N"},
        {"1/3/5", "--shard takes K/N"},
        {"-1/3", "--shard takes K/N"},
    };
    // Each bad shard is a usage error with status 2, and the message names the problem.
    for (const auto& shard : refused) {
        const Finished result = run({"batch", "4", path("out"), path("in"), "--shard", shard.shard});
        EXPECT_EQ(result.status, 2) << shard.shard;
        EXPECT_NE(result.err.find(shard.message), std::string::npos) << result.err;
    }
    // No run created the output folder, so the arguments were refused before anything was written.
    EXPECT_FALSE(exists("out"));
}

TEST_F(BatchCli, ShowsProgressOnlyOnATerminal) {
    write("in/a.bmp", patternBmp(2, 2));
    write("in/b.bmp", patternBmp(3, 2));
    const Finished shown = runOnTerminal({"batch", "4", path("out"), path("in")});
    EXPECT_EQ(shown.status, 0);
    // The carriage return redraws the progress line in place, here at 2 of 2.
    EXPECT_NE(shown.out.find("\r2/2  "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(" pictures/s  0:00 left"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("2 squared, 0 already there"), std::string::npos) << shown.out;

    const Finished quiet = runOnTerminal({"batch", "4", path("quiet"), path("in"), "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    // With --quiet, not even the summary is shown.
    EXPECT_EQ(quiet.out, "");

    // With output going to a file, only the summary line appears, and nothing goes to standard
    // error.
    const Finished piped = run({"batch", "4", path("piped"), path("in")});
    EXPECT_EQ(piped.out, "2 squared, 0 already there, 0 not pictures, 0 failed\n");
    EXPECT_EQ(piped.err, "");
}

TEST_F(BatchCli, RefusesArgumentsItCannotUse) {
    write("in/a.bmp", patternBmp(2, 2));
    // Missing inputs, a size of zero or below, unknown values, a quality over 100, zero jobs, an
    // option with no value and an unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {"4", path("out")},
        {"0", path("out"), path("in")},
        {"-20", path("out"), path("in")},
        {"4", path("out"), path("in"), "--fit", "squeeze"},
        {"4", path("out"), path("in"), "--format", "gif"},
        {"4", path("out"), path("in"), "--quality", "101"},
        {"4", path("out"), path("in"), "--jobs", "0"},
        {"4", path("out"), path("in"), "--background", "red"},
        {"4", path("out"), path("in"), "--jobs"},
        {"4", path("out"), path("in"), "--colour", "1"},
    };
    for (std::vector<std::string> arguments : refused) {
        arguments.insert(arguments.begin(), "batch");
        const Finished result = run(arguments);
        // arguments[2] is the output path here, because "batch" has been put first.
        EXPECT_EQ(result.status, 2) << arguments[2] << " " << arguments.back();
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_FALSE(exists("out"));
    // SIZE as square reads it; a missing input fails alone.
    const Finished result = run({"batch", "4.9px", path("out"), path("in"), path("missing")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(path("missing") + ": does not exist"), std::string::npos) << result.err;
    EXPECT_EQ(field32(read("out/a.bmp").data(), 18), 4);
}

}  // namespace
