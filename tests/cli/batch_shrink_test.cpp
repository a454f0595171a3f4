// JPEGs decoded at a reduced size for their squares, against the exact
// decode that --exact keeps.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detailed_pictures.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/picture_reading.h"
#include "support/webp_tiff_files.h"
#include "tool_folder.h"

namespace {

using picture_reading::bitmapPixel;
using picture_reading::field32;
using detailed_pictures::detailedJpeg;
using detailed_pictures::detailedRgba;
using FileBytes = std::vector<std::uint8_t>;

// Squared error of the three channels of two pixels.
double squaredError(std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double d = double(a >> shift & 0xFF) - double(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

double psnr(double squaredErrors, std::size_t samples) {
    const double mean = squaredErrors / double(samples);
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The PSNR of two bitmap squares over all their pixels, and that of their
// worst row or column.
struct Likeness {
    double whole = 0;
    double worstLine = 99;
};

Likeness likenessOf(const FileBytes& a, const FileBytes& b, std::int32_t edge) {
    std::vector<double> rows(edge), columns(edge);
    double total = 0;
    for (std::int32_t y = 0; y < edge; ++y) {
        for (std::int32_t x = 0; x < edge; ++x) {
            const double error = squaredError(bitmapPixel(a.data(), x, y), bitmapPixel(b.data(), x, y));
            total += error;
            rows[y] += error;
            columns[x] += error;
        }
    }
    Likeness likeness{psnr(total, std::size_t(3) * edge * edge), 99};
    for (std::int32_t i = 0; i < edge; ++i) {
        likeness.worstLine = std::min({likeness.worstLine, psnr(rows[i], 3 * edge), psnr(columns[i], 3 * edge)});
    }
    return likeness;
}

class BatchShrink : public ToolFolder {};

// Sides of whole 16-pixel blocks (of the luma, and of the chroma that 4:2:0
// halves), sides that end half-way into one, and odd ones, which are never
// reduced; at every reduced size: 1/8 at 40, 1/4 at 80 and 1/2 at 100.
TEST_F(BatchShrink, ReducedDecodesAreWithinTheBoundOfTheExactOnesToTheirEdges) {
    const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
    } pictures[] = {{"whole", 960, 704}, {"cut", 968, 712}, {"tall", 680, 904}, {"odd", 1001, 747}};
    for (const auto& picture : pictures) {
        write(std::string("in/") + picture.name + ".jpg", detailedJpeg(picture.width, picture.height));
    }
    for (const char* fit : {"stretch", "crop", "pad"}) {
        for (const std::int32_t edge : {40, 80, 100}) {
            const std::string size = std::to_string(edge);
            const std::string exact = std::string("exact-") + fit + size;
            const std::string shrunk = std::string("shrunk-") + fit + size;
            ASSERT_EQ(runTool({"batch", size, path(exact), path("in"), "--fit", fit, "--exact"}), 0);
            ASSERT_EQ(runTool({"batch", size, path(shrunk), path("in"), "--fit", fit}), 0);
            for (const auto& picture : pictures) {
                const std::string file = std::string("/") + picture.name + ".bmp";
                const FileBytes shrunkSquare = read(shrunk + file);
                ASSERT_EQ(field32(shrunkSquare.data(), 18), edge);
                const Likeness likeness = likenessOf(shrunkSquare, read(exact + file), edge);
                EXPECT_GE(likeness.whole, 40) << picture.name << " " << fit << " " << edge;
                EXPECT_GE(likeness.worstLine, 36) << picture.name << " " << fit << " " << edge;
            }
        }
    }
}

// Every layout the decoder reads, cropped from each side: progressive
// files, whose scans are all read before a row comes out, grey and CMYK
// ones, and the other samplings of the chroma.
TEST_F(BatchShrink, EveryKindOfJpegIsReducedWithinTheBound) {
    using jpeg_png_files::JpegColours;
    const struct {
        const char* name;
        JpegColours colours;
        bool progressive;
        int lumaHorizontal;
        int lumaVertical;
    } kinds[] = {
        {"progressive", JpegColours::Ycc, true, 2, 2}, {"grey", JpegColours::Grey, false, 1, 1},
        {"cmyk", JpegColours::Cmyk, false, 1, 1},      {"ycck", JpegColours::Ycck, true, 2, 2},
        {"rgb", JpegColours::Rgb, false, 1, 1},        {"h2v1", JpegColours::Ycc, false, 2, 1},
        {"h1v1", JpegColours::Ycc, true, 1, 1},
    };
    for (const auto& kind : kinds) {
        jpeg_png_files::JpegDescription jpeg;
        jpeg.colours = kind.colours;
        jpeg.progressive = kind.progressive;
        jpeg.lumaHorizontal = kind.lumaHorizontal;
        jpeg.lumaVertical = kind.lumaVertical;
        write(std::string("wide/") + kind.name + ".jpg", detailedJpeg(968, 712, jpeg));
        write(std::string("tall/") + kind.name + ".jpg", detailedJpeg(712, 968, jpeg));
    }
    for (const char* folder : {"wide", "tall"}) {
        for (const char* fit : {"crop", "stretch"}) {
            const std::string exact = std::string("exact-") + folder + fit;
            const std::string shrunk = std::string("shrunk-") + folder + fit;
            ASSERT_EQ(runTool({"batch", "40", path(exact), path(folder), "--fit", fit, "--exact"}), 0);
            ASSERT_EQ(runTool({"batch", "40", path(shrunk), path(folder), "--fit", fit}), 0);
            for (const auto& kind : kinds) {
                const std::string file = std::string("/") + kind.name + ".bmp";
                const Likeness likeness = likenessOf(read(shrunk + file), read(exact + file), 40);
                EXPECT_GE(likeness.whole, 40) << folder << " " << kind.name << " " << fit;
                EXPECT_GE(likeness.worstLine, 36) << folder << " " << kind.name << " " << fit;
            }
        }
    }
}

// Photos that are to be turned upright or whose colours convert to sRGB,
// as a phone or a camera writes them: the reduced decode gives the square
// of the exact one whatever is kept as stored, turned and converted alike.
TEST_F(BatchShrink, TurnedAndProfiledJpegsAreReducedWithinTheBound) {
    using metadata_files::RgbSpace;
    const struct {
        const char* name;
        std::uint16_t orientation;  // 0: no EXIF block
        bool profiled;              // Display P3
    } photos[] = {
        {"p3", 0, true},        {"upright", 1, true},   {"turned", 6, false},
        {"mirrored", 2, false}, {"turned-p3", 8, true}, {"upside-down", 3, true},
    };
    for (const auto& photo : photos) {
        FileBytes jpeg = detailedJpeg(968, 712);
        if (photo.profiled) jpeg = metadata_files::withJpegProfile(jpeg, metadata_files::rgbProfile(RgbSpace::DisplayP3));
        if (photo.orientation != 0) {
            jpeg = metadata_files::withJpegExif(jpeg, metadata_files::exifWithOrientation(photo.orientation, false));
        }
        write(std::string("in/") + photo.name + ".jpg", jpeg);
    }
    const std::vector<std::vector<std::string>> keptAsStored = {
        {}, {"--keep-orientation"}, {"--keep-colours"}, {"--keep-colours", "--keep-orientation"}};
    for (const auto& kept : keptAsStored) {
        for (const char* fit : {"crop", "stretch", "pad"}) {
            const std::string name = std::string(fit) + std::to_string(kept.size()) + (kept.empty() ? "" : kept[0]);
            std::vector<std::string> exact = {"batch", "40", path("exact-" + name), path("in"), "--fit", fit, "--exact"};
            std::vector<std::string> shrunk = {"batch", "40", path("shrunk-" + name), path("in"), "--fit", fit};
            exact.insert(exact.end(), kept.begin(), kept.end());
            shrunk.insert(shrunk.end(), kept.begin(), kept.end());
            ASSERT_EQ(runTool(exact), 0);
            ASSERT_EQ(runTool(shrunk), 0);
            for (const auto& photo : photos) {
                const std::string file = std::string("/") + photo.name + ".bmp";
                const Likeness likeness = likenessOf(read("shrunk-" + name + file), read("exact-" + name + file), 40);
                EXPECT_GE(likeness.whole, 40) << photo.name << " " << name;
                EXPECT_GE(likeness.worstLine, 36) << photo.name << " " << name;
            }
        }
    }
}

// WebPs scaled by the library as they decode, lossy and lossless, with
// alpha, turned by their EXIF chunk and with a profile, each fit, whether
// kept as stored or not.
TEST_F(BatchShrink, ScaledWebPsAreWithinTheBoundOfTheExactOnes) {
    using metadata_files::RgbSpace;
    const FileBytes p3 = metadata_files::rgbProfile(RgbSpace::DisplayP3);
    const FileBytes turned = metadata_files::exifWithOrientation(6, false);
    write("in/lossy.webp", webp_tiff_files::writeLossyWebP(detailedRgba(968, 712, false), 90));
    write("in/odd.webp", webp_tiff_files::writeLossyWebP(detailedRgba(1001, 747, false), 90));
    write("in/alpha.webp", webp_tiff_files::writeLosslessWebPWith(detailedRgba(712, 968, true), {}, {}));
    write("in/turned-p3.webp", webp_tiff_files::writeLosslessWebPWith(detailedRgba(968, 712, false), p3, turned));
    const std::vector<std::vector<std::string>> keptAsStored = {{}, {"--keep-colours", "--keep-orientation"}};
    for (const auto& kept : keptAsStored) {
        for (const char* fit : {"crop", "stretch", "pad"}) {
            for (const std::int32_t edge : {40, 100}) {
                const std::string name = std::string(fit) + std::to_string(edge) + (kept.empty() ? "" : "-kept");
                std::vector<std::string> exact = {"batch",       std::to_string(edge), path("exact-" + name),
                                                  path("in"),   "--fit",              fit,
                                                  "--exact"};
                std::vector<std::string> scaled = {"batch", std::to_string(edge), path("scaled-" + name),
                                                   path("in"), "--fit", fit};
                exact.insert(exact.end(), kept.begin(), kept.end());
                scaled.insert(scaled.end(), kept.begin(), kept.end());
                ASSERT_EQ(runTool(exact), 0);
                ASSERT_EQ(runTool(scaled), 0);
                for (const char* picture : {"lossy", "odd", "alpha", "turned-p3"}) {
                    const std::string file = std::string("/") + picture + ".bmp";
                    const Likeness likeness =
                        likenessOf(read("scaled-" + name + file), read("exact-" + name + file), edge);
                    EXPECT_GE(likeness.whole, 40) << picture << " " << name;
                    EXPECT_GE(likeness.worstLine, 36) << picture << " " << name;
                }
            }
        }
    }
}

// The square command reduces on load as the batch does, and with --exact
// gives the batch's exact square, which stretched is the window's: in
// each fit, as a bitmap and as a JPEG of the same quality.
TEST_F(BatchShrink, SquareIsTheBatchsSquareReducedOrExact) {
    write("in/photo.jpg", detailedJpeg(1000, 744));
    for (const char* fit : {"stretch", "crop", "pad"}) {
        for (const char* format : {"bmp", "jpeg"}) {
            const std::string name = std::string(fit) + "-" + format;
            const bool jpeg = format == std::string("jpeg");
            std::vector<std::string> options = {"--fit", fit, "--format", format};
            if (jpeg) options.insert(options.end(), {"--quality", "92"});
            const auto run = [&](std::vector<std::string> arguments, bool exact) {
                arguments.insert(arguments.end(), options.begin(), options.end());
                if (exact) arguments.push_back("--exact");
                return runTool(arguments);
            };
            ASSERT_EQ(run({"batch", "60", path("exact-" + name), path("in")}, true), 0);
            ASSERT_EQ(run({"batch", "60", path("shrunk-" + name), path("in")}, false), 0);
            ASSERT_EQ(run({"square", path("in/photo.jpg"), "60", path("exact-" + name + ".out")}, true), 0);
            ASSERT_EQ(run({"square", path("in/photo.jpg"), "60", path("shrunk-" + name + ".out")}, false), 0);
            const std::string extension = jpeg ? ".jpg" : ".bmp";
            const FileBytes exact = read("exact-" + name + "/photo" + extension);
            EXPECT_EQ(read("exact-" + name + ".out"), exact) << name;
            EXPECT_EQ(read("shrunk-" + name + ".out"), read("shrunk-" + name + "/photo" + extension)) << name;
            EXPECT_NE(read("shrunk-" + name + ".out"), exact) << name;
        }
    }
}

// A picture that is not reduced, a PNG or a JPEG near the square's size,
// is the exact square either way.
TEST_F(BatchShrink, SquaresThatAreNotReducedAreExactWithoutAsking) {
    write("photo.jpg", detailedJpeg(120, 90));
    write("photo.png", jpeg_png_files::writePng(jpeg_png_files::PngDescription{}));
    for (const char* picture : {"photo.jpg", "photo.png"}) {
        for (const char* fit : {"stretch", "crop", "pad"}) {
            ASSERT_EQ(runTool({"square", path(picture), "60", path("exact.bmp"), "--fit", fit, "--exact"}), 0);
            ASSERT_EQ(runTool({"square", path(picture), "60", path("default.bmp"), "--fit", fit}), 0);
            EXPECT_EQ(read("default.bmp"), read("exact.bmp")) << picture << " " << fit;
        }
    }
}

}  // namespace
