/*
 * Tests the raster stretch in its main cases: exact copies at equal size, area averaging and
 * nearest-pixel sampling checked against hand-worked values and a floating-point reference,
 * mirroring by negative sizes, clipping, and the raster ops that combine source with target.
 * rasterOf builds test rasters from row-major pixel lists and pixelsOf reads them back the same
 * way, so whole pictures compare as flat vectors. The last test wraps a source in a reader that
 * demands rows in order, which forces a single-threaded stretch. It then requires the threaded
 * stretch to give identical pixels, both for rows read in place and for fetched rows.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/draw/stretch.h"

namespace {

// Fills a new raster row by row from a row-major list that must hold at least width times height
// pixels. The optional from create is dereferenced, so the sizes must be ones create accepts.
Raster rasterOf(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels) {
    Raster raster = *Raster::create(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) raster.row(y)[x] = pixels[static_cast<std::size_t>(y * width + x)];
    }
    return raster;
}

// Takes exactly width pixels from each row in turn, so two rasters compare by their visible pixels
// alone.
std::vector<std::uint32_t> pixelsOf(const Raster& raster) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < raster.height(); ++y) {
        pixels.insert(pixels.end(), raster.row(y), raster.row(y) + raster.width());
    }
    return pixels;
}

// The mask keeps the low 24 bits random and the top byte zero: the three channels that the mean
// and area tests read by shifts 0, 8 and 16.
Raster randomRaster(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (auto& p : pixels) p = random() & 0x00FFFFFF;
    return rasterOf(width, height, pixels);
}

TEST(Stretch, SameSizeCopiesExactly) {
    const Raster source = randomRaster(37, 23, 1);
    for (auto quality : {StretchQuality::Smooth, StretchQuality::Nearest}) {
        Raster target = *Raster::create(37, 23);
        stretchDraw(RasterRows(source), target, 0, 0, 37, 23, quality);
        EXPECT_EQ(pixelsOf(target), pixelsOf(source));
    }
}

TEST(Stretch, SmoothingAveragesTheCoveredArea) {
    // 3 x 1 to 2 x 1: each target pixel covers one and a half source pixels.
    const Raster source = rasterOf(3, 1, {0x000000, 0x000090, 0x0000F0});
    Raster target = *Raster::create(2, 1);
    stretchDraw(RasterRows(source), target, 0, 0, 2, 1, StretchQuality::Smooth);
    EXPECT_EQ(target.pixel(0, 0), 0x000030u);  // (0 + 0x90 / 2) / 1.5
    EXPECT_EQ(target.pixel(1, 0), 0x0000D0u);  // (0x90 / 2 + 0xF0) / 1.5
}

TEST(Stretch, NearestRepeatsAndDropsWholePixels) {
    // Halving keeps the values 2 and 4, and doubling repeats each pixel twice; no neighbours are
    // blended.
    const Raster source = rasterOf(4, 1, {1, 2, 3, 4});
    Raster halved = *Raster::create(2, 1);
    stretchDraw(RasterRows(source), halved, 0, 0, 2, 1, StretchQuality::Nearest);
    EXPECT_EQ(pixelsOf(halved), (std::vector<std::uint32_t>{2, 4}));
    Raster doubled = *Raster::create(8, 1);
    stretchDraw(RasterRows(source), doubled, 0, 0, 8, 1, StretchQuality::Nearest);
    EXPECT_EQ(pixelsOf(doubled), (std::vector<std::uint32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST(Stretch, ShrinkingKeepsTheMean) {
    const Raster source = randomRaster(300, 200, 7);
    // Gives the mean of one channel, picked by shift 0, 8 or 16, over every pixel. Shrinking may
    // move it by at most one level, even down to a single pixel.
    const auto mean = [](const Raster& raster, int shift) {
        double sum = 0;
        for (std::uint32_t p : pixelsOf(raster)) sum += (p >> shift) & 0xFF;
        return sum / (raster.width() * raster.height());
    };
    for (auto size : {std::pair{42, 42}, std::pair{299, 7}, std::pair{1, 1}}) {
        const Raster target = *stretchToSize(RasterRows(source), size.first, size.second, StretchQuality::Smooth);
        for (int shift : {0, 8, 16}) EXPECT_NEAR(mean(target, shift), mean(source, shift), 1.0);
    }
}

// The covered-area mean of one channel, integrated in floating point.
double areaMean(const Raster& source, int shift, double x0, double x1, double y0, double y1) {
    double sum = 0;
    // Starts at the pixel holding y0 and stops before y1, so pixels only partly covered at either
    // end still count, with their covered height.
    for (int y = static_cast<int>(y0); y < y1; ++y) {
        const double height = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (int x = static_cast<int>(x0); x < x1; ++x) {
            // For x0 = 1.5 and x1 = 3, pixel 1 counts with width 0.5 and pixel 2 with width 1, and
            // the sum is later divided by the covered width 1.5.
            const double width = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            sum += width * height * ((source.pixel(x, y) >> shift) & 0xFF);
        }
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST(Stretch, SmoothingRoundsTheExactAreaMean) {
    const Raster source = randomRaster(64, 48, 3);
    for (auto size : {std::pair{42, 42}, std::pair{100, 77}, std::pair{5, 48}}) {
        const Raster target = *stretchToSize(RasterRows(source), size.first, size.second, StretchQuality::Smooth);
        // Each target pixel covers sx by sy source pixels, 64/42 by 48/42 for the first size; for
        // 100 x 77 that is less than one pixel, so this also checks enlarging.
        const double sx = 64.0 / size.first;
        const double sy = 48.0 / size.second;
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                for (int shift : {0, 8, 16}) {
                    const double expected = areaMean(source, shift, x * sx, (x + 1) * sx, y * sy, (y + 1) * sy);
                    const double actual = (target.pixel(x, y) >> shift) & 0xFF;
                    // An error of at most a half, plus a margin for floating-point error, allows
                    // only rounding the exact mean to the nearest level.
                    ASSERT_LE(std::abs(actual - expected), 0.5 + 1e-9) << x << "," << y << " to " << size.first;
                }
            }
        }
    }
}

TEST(Stretch, NegativeSizesMirrorIntoTheAreaBefore) {
    const Raster source = rasterOf(2, 2, {1, 2, 3, 4});
    Raster target = *Raster::create(4, 4);
    // A width and height of -2 from (2, 2) fill columns and rows 0 and 1 flipped both ways, so the
    // top row reads 4, 3 and the next reads 2, 1.
    stretchDraw(RasterRows(source), target, 2, 2, -2, -2, StretchQuality::Smooth);
    EXPECT_EQ(pixelsOf(target), (std::vector<std::uint32_t>{4, 3, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Stretch, ClipsToTheTargetAndDrawsNothingAtSizeZero) {
    const Raster source = rasterOf(2, 2, {1, 2, 3, 4});
    Raster target = *Raster::create(3, 3);
    // Drawn at (2, -1), only the source's lower-left pixel, 3, lands inside the target, at column
    // 2 of row 0; the rest falls off.
    stretchDraw(RasterRows(source), target, 2, -1, 2, 2, StretchQuality::Nearest);
    EXPECT_EQ(pixelsOf(target), (std::vector<std::uint32_t>{0, 0, 3, 0, 0, 0, 0, 0, 0}));
    // A zero width and a rectangle wholly past the target must both leave it unchanged, which the
    // two checks after them confirm.
    stretchDraw(RasterRows(source), target, 0, 0, 0, 3, StretchQuality::Nearest);
    stretchDraw(RasterRows(source), target, 5, 5, 2, 2, StretchQuality::Nearest);
    EXPECT_EQ(target.pixel(2, 0), 3u);
    EXPECT_EQ(target.pixel(0, 0), 0u);
}

TEST(Stretch, CombinesWithTheTargetByRasterOp) {
    const Raster source = rasterOf(1, 1, {0x00F0F00F});
    const struct {
        RasterOp op;
        std::uint32_t expected;
    } cases[] = {
        {RasterOp::Copy, 0x00F0F00F},         {RasterOp::InvertedCopy, 0x000F0FF0},
        {RasterOp::Xor, 0x00F00F0F ^ 0x00F0F00F}, {RasterOp::Or, 0x00F0FF0F},
        {RasterOp::And, 0x00F0000F},
    };
    // Each op starts from a fresh target of 0x00F00F0F. The expected inverted copy, 0x000F0FF0,
    // keeps the top byte zero, so only the low 24 bits are inverted.
    for (const auto& c : cases) {
        Raster target = rasterOf(1, 1, {0x00F00F0F});
        stretchDraw(RasterRows(source), target, 0, 0, 1, 1, StretchQuality::Smooth, c.op);
        EXPECT_EQ(target.pixel(0, 0), c.expected) << static_cast<int>(c.op);
    }
}


// A raster read by one reader, top to bottom: the stretch then runs on the
// calling thread alone, the reference for the shared-out stretch.
class RowsInOrder : public RowSource {
public:
    // Forwards every call to the wrapped source, so this reader differs from it only in
    // needsRowsInOrder.
    explicit RowsInOrder(const RowSource& source) : source_(source) {}
    std::int32_t width() const override { return source_.width(); }
    std::int32_t height() const override { return source_.height(); }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override {
        source_.fetchRow(y, x, count, out);
    }
    PixelRow rowInPlace(std::int32_t y) const override { return source_.rowInPlace(y); }
    bool needsRowsInOrder() const override { return true; }

private:
    // Held by reference: the wrapped source must outlive this reader, as the temporaries at its
    // uses do for the length of their call.
    const RowSource& source_;
};

// A raster whose rows must be fetched: the stretch's other way of reading.
class FetchedRows : public RowSource {
public:
    // Overrides neither rowInPlace nor needsRowsInOrder, so those come from RowSource itself; the
    // raster must outlive this reader.
    explicit FetchedRows(const Raster& raster) : rows_(raster) {}
    std::int32_t width() const override { return rows_.width(); }
    std::int32_t height() const override { return rows_.height(); }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override {
        rows_.fetchRow(y, x, count, out);
    }

private:
    RasterRows rows_;
};

struct SharedStretchCase {
    std::int32_t x, y, width, height;  // the drawn rectangle on a 701 x 509 target
    StretchQuality quality;
    RasterOp op;
};

// Large enough to be shared out over the worker pool, with sizes that cut
// into uneven pieces; mirrored and clipped drawings, and every raster op.
TEST(Stretch, SharedOutOverThreadsGivesTheSameRowsAsOneThread) {
    // The source is larger than the 701 x 509 target, so most cases shrink it; the 2999 x 2001
    // case enlarges it and is clipped on every side.
    const Raster source = randomRaster(1237, 911, 7);
    // The mirrored cases end near the target's corner (650 - 613 = 37, 480 - 459 = 21), and 500 -
    // 431 = 69 mirrors vertically only.
    const SharedStretchCase cases[] = {
        {0, 0, 701, 509, StretchQuality::Smooth, RasterOp::Copy},
        {0, 0, 333, 257, StretchQuality::Smooth, RasterOp::Copy},
        {-97, -41, 1111, 777, StretchQuality::Smooth, RasterOp::Xor},
        {650, 480, -613, -459, StretchQuality::Smooth, RasterOp::Or},
        {13, 500, 677, -431, StretchQuality::Nearest, RasterOp::InvertedCopy},
        {-5, 3, 2999, 2001, StretchQuality::Nearest, RasterOp::And},
    };
    // Both targets start from the same random background, so Xor, Or, And and the inverted copy
    // combine with varied pixels rather than zeros.
    const Raster background = randomRaster(701, 509, 8);
    for (const SharedStretchCase& c : cases) {
        for (const bool fetched : {false, true}) {
            const RasterRows inPlace(source);
            const FetchedRows fetchedRows(source);
            // The cast gives both branches of the conditional the base type; without it
            // FetchedRows and RasterRows have no common type.
            const RowSource& rows = fetched ? static_cast<const RowSource&>(fetchedRows) : inPlace;
            Raster shared = *Raster::create(701, 509);
            Raster single = *Raster::create(701, 509);
            shared.copyTopLeftFrom(background);
            single.copyTopLeftFrom(background);
            stretchDraw(rows, shared, c.x, c.y, c.width, c.height, c.quality, c.op);
            // The temporary wrapper lives to the end of this statement, long enough for the draw.
            stretchDraw(RowsInOrder(rows), single, c.x, c.y, c.width, c.height, c.quality, c.op);
            ASSERT_EQ(pixelsOf(shared), pixelsOf(single)) << c.x << "," << c.y << " " << c.width << "x" << c.height
                                                          << (fetched ? " fetched" : " in place");
        }
    }
    // Repeats the comparison through stretchToSize, at a size that divides neither side of the
    // source evenly.
    const std::optional<Raster> shared = stretchToSize(RasterRows(source), 419, 421, StretchQuality::Smooth);
    const std::optional<Raster> single =
        stretchToSize(RowsInOrder(RasterRows(source)), 419, 421, StretchQuality::Smooth);
    EXPECT_EQ(pixelsOf(*shared), pixelsOf(*single));
}

}  // namespace
