// How near the squares of reduced decodes come to those of the exact
// decode, over a table of picture sizes, chroma samplings, fits and
// squares: the bound that the reduction's rule is chosen to keep.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/batch_options.h"
#include "cli/shrink_on_load.h"
#include "cli/webp_shrink_on_load.h"
#include "detailed_pictures.h"
#include "imaging/draw/fitted_square.h"
#include "imaging/formats/picture_size.h"

namespace {

using detailed_pictures::FileBytes;

// The means over the table, and each square on its own, in dB.
constexpr double meanBound = 45;
constexpr double worstBound = 40;

// The drawn side over the square's edge, in tenths: from too little for
// any reduction up to well beyond 1/8, so that every reduced size is met
// at the least span it could be taken at (1.25, 1.5 and 1.75 of the
// square) and well above it.
constexpr int sideOverEdgeTenths[] = {25, 30, 35, 45, 50, 60, 70, 90, 100, 120, 140};

constexpr Fit fits[] = {Fit::Stretch, Fit::Crop, Fit::Pad};

ByteView viewOf(const FileBytes& file) { return ByteView{file.data(), file.size()}; }

double psnrOf(const Raster& a, const Raster& b) {
    double squared = 0;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                const double d = double(a.pixel(x, y) >> shift & 0xFF) - double(b.pixel(x, y) >> shift & 0xFF);
                squared += d * d;
            }
        }
    }
    const double mean = squared / (3.0 * a.width() * a.height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

struct TablePicture {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    FileBytes file;
};

using ReducedDraw = std::function<std::optional<Raster>(ByteView, const PictureSize&, const SquareLook&)>;

// The PSNR of every square of the table that the reduced draw makes,
// against the exact one, each checked against the worst bound; their mean
// is checked by the caller.
std::vector<double> likenessOverTable(const std::vector<TablePicture>& pictures, const ReducedDraw& drawReduced) {
    std::vector<double> values;
    for (const TablePicture& picture : pictures) {
        const ByteView data = viewOf(picture.file);
        const PictureSize size{picture.width, picture.height};
        for (const Fit fit : fits) {
            for (const int tenths : sideOverEdgeTenths) {
                const auto edge = static_cast<std::int32_t>(drawnSide(picture.width, picture.height, fit) * 10 / tenths);
                const SquareLook look = squareLook(edge, {fit, {}, {}}, {}, commandLineDrawing);
                const std::optional<Raster> reduced = drawReduced(data, size, look);
                if (!reduced) continue;
                const std::optional<Raster> exact = drawFittedSquare(data, look);
                if (!exact) {
                    ADD_FAILURE() << picture.name << " has no exact square";
                    continue;
                }
                const double psnr = psnrOf(*reduced, *exact);
                EXPECT_GE(psnr, worstBound) << picture.name << " to " << edge << ", fit " << static_cast<int>(fit);
                values.push_back(psnr);
            }
        }
    }
    return values;
}

void expectMeanWithinBound(const std::vector<double>& values) {
    ASSERT_FALSE(values.empty());
    double sum = 0;
    for (const double value : values) sum += value;
    const double mean = sum / double(values.size());
    const double worst = *std::min_element(values.begin(), values.end());
    std::printf("%zu reduced squares: PSNR mean %.1f dB, worst %.1f dB\n", values.size(), mean, worst);
    EXPECT_GE(mean, meanBound) << "worst " << worst;
}

// Landscape, portrait, and sides that end half-way into a block of the
// chroma that 4:2:0 halves; in each sampling of the chroma.
TEST(ReducedLikeness, JpegSquaresAreWithinTheBoundOverSizesSamplingsAndFits) {
    const struct {
        const char* name;
        int lumaHorizontal;
        int lumaVertical;
    } samplings[] = {{"4:4:4", 1, 1}, {"4:2:2", 2, 1}, {"4:2:0", 2, 2}};
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1600, 1200}, {968, 712}, {720, 1280}};
    std::vector<TablePicture> pictures;
    for (const auto& sampling : samplings) {
        for (const auto& [width, height] : sizes) {
            jpeg_png_files::JpegDescription jpeg;
            jpeg.lumaHorizontal = sampling.lumaHorizontal;
            jpeg.lumaVertical = sampling.lumaVertical;
            const std::string name = std::string(sampling.name) + " " + std::to_string(width) + "x" +
                                     std::to_string(height);
            pictures.push_back({name, width, height, detailed_pictures::detailedJpeg(width, height, jpeg)});
        }
    }
    // A crop decoded in part at the full size is no reduction.
    const ReducedDraw draw = [](ByteView data, const PictureSize& size, const SquareLook& look) {
        const std::optional<ShrinkPlan> plan = planShrunkDecode(data, size, look);
        if (!plan || plan->denominator == 1) return std::optional<Raster>();
        return drawShrunkSquare(JpegInput(data), *plan, look);
    };
    expectMeanWithinBound(likenessOverTable(pictures, draw));
}

// Lossy WebPs (4:2:0 always) and a lossless one, scaled by the library.
TEST(ReducedLikeness, WebPSquaresAreWithinTheBoundOverSizesAndFits) {
    using detailed_pictures::detailedRgba;
    const std::vector<TablePicture> pictures = {
        {"lossy 1600x1200", 1600, 1200, webp_tiff_files::writeLossyWebP(detailedRgba(1600, 1200, false), 90)},
        {"lossy 721x1283", 721, 1283, webp_tiff_files::writeLossyWebP(detailedRgba(721, 1283, false), 90)},
        {"lossless 968x712", 968, 712,
         webp_tiff_files::writeLosslessWebPWith(detailedRgba(968, 712, false), {}, {})},
    };
    const ReducedDraw draw = [](ByteView data, const PictureSize&, const SquareLook& look) {
        return drawScaledWebPSquare(data, look);
    };
    expectMeanWithinBound(likenessOverTable(pictures, draw));
}

}  // namespace
