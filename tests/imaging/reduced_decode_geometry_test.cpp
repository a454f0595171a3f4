// The sizes and regions a picture is decoded at when it is much larger than
// it is drawn: for a square, and for a first showing.

#include "imaging/formats/reduced_decode_geometry.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(JpegShrinkDenominator, IsTheLargestThatLeavesSevenQuartersOfTheSquareOnTheSidesTheFitDraws) {
    const struct {
        std::int32_t width;
        std::int32_t height;
        std::int32_t edge;
        Fit fit;
        int denominator;
    } cases[] = {
        // A 12-megapixel photograph to 420: the shorter side decides a
        // stretch and a crop, the longer one padding.
        {4000, 3000, 420, Fit::Stretch, 4},
        {4000, 3000, 420, Fit::Crop, 4},
        {4000, 3000, 420, Fit::Pad, 4},
        {3000, 4000, 420, Fit::Pad, 4},
        {4000, 3000, 100, Fit::Stretch, 8},
        {6000, 4000, 420, Fit::Pad, 8},
        // Never below 7/4 of the square (735 for 420).
        {2940, 2940, 420, Fit::Stretch, 4},
        {2936, 2936, 420, Fit::Stretch, 2},
        {1470, 1470, 420, Fit::Stretch, 2},
        {1468, 1468, 420, Fit::Stretch, 1},
        {800, 600, 420, Fit::Pad, 1},
        {16, 16, 1, Fit::Crop, 8},
        {1, 1, 1, Fit::Stretch, 1},
        // A long strip: padding shrinks it by its length, the others not at all.
        {6720, 96, 420, Fit::Pad, 8},
        {6720, 96, 420, Fit::Stretch, 1},
        {96, 6720, 420, Fit::Crop, 1},
        // Sides, or a crop's offset, that end inside a block of the larger
        // denominators take a smaller one, or none.
        {4004, 3000, 100, Fit::Stretch, 4},
        {6720, 100, 420, Fit::Pad, 4},
        {4000, 3000, 200, Fit::Crop, 4},
        {3000, 4004, 150, Fit::Crop, 2},
        {3000, 4002, 150, Fit::Pad, 2},
        {1679, 1679, 420, Fit::Stretch, 1},
        {4001, 3001, 100, Fit::Pad, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jpegShrinkDenominator(c.width, c.height, c.edge, c.fit), c.denominator)
            << c.width << " x " << c.height << " to " << c.edge << ", fit " << static_cast<int>(c.fit);
    }
}

TEST(WebPScaling, LeavesTwiceTheSquareOnTheSidesTheFitDrawsAndNeverEnlarges) {
    const struct {
        std::int32_t width;
        std::int32_t height;
        std::int32_t edge;
        Fit fit;
        bool scaled;
        PictureRegion region;
        std::int32_t scaledWidth;
        std::int32_t scaledHeight;
    } cases[] = {
        // A 12-megapixel photograph to 420: the shorter side decides a
        // stretch and a crop, the longer one padding.
        {4000, 3000, 420, Fit::Stretch, true, {0, 0, 4000, 3000}, 1120, 840},
        {4000, 3000, 420, Fit::Crop, true, {500, 0, 3000, 3000}, 840, 840},
        {4000, 3000, 420, Fit::Pad, true, {0, 0, 4000, 3000}, 840, 630},
        {3000, 4000, 420, Fit::Pad, true, {0, 0, 3000, 4000}, 630, 840},
        {3000, 4000, 420, Fit::Crop, true, {0, 500, 3000, 3000}, 840, 840},
        // The other side to the nearest pixel, and never below one.
        {1001, 747, 100, Fit::Stretch, true, {0, 0, 1001, 747}, 268, 200},
        {1001, 747, 100, Fit::Crop, true, {127, 0, 747, 747}, 200, 200},
        {6720, 96, 420, Fit::Pad, true, {0, 0, 6720, 96}, 840, 12},
        {20000, 4, 10, Fit::Pad, true, {0, 0, 20000, 4}, 20, 1},
        // Never enlarged, nor scaled to its own size.
        {841, 841, 420, Fit::Stretch, true, {0, 0, 841, 841}, 840, 840},
        {840, 840, 420, Fit::Stretch, false, {}, 0, 0},
        {800, 600, 420, Fit::Pad, false, {}, 0, 0},
        {6720, 96, 420, Fit::Stretch, false, {}, 0, 0},
        {96, 6720, 420, Fit::Crop, false, {}, 0, 0},
        {1, 1, 1, Fit::Stretch, false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<WebPScaling> scaling = webpScaling(c.width, c.height, c.edge, c.fit);
        const std::string context = std::to_string(c.width) + " x " + std::to_string(c.height) + " to " +
                                    std::to_string(c.edge) + ", fit " + std::to_string(static_cast<int>(c.fit));
        ASSERT_EQ(scaling.has_value(), c.scaled) << context;
        if (!scaling) continue;
        EXPECT_EQ(scaling->region.left, c.region.left) << context;
        EXPECT_EQ(scaling->region.top, c.region.top) << context;
        EXPECT_EQ(scaling->region.width, c.region.width) << context;
        EXPECT_EQ(scaling->region.height, c.region.height) << context;
        EXPECT_EQ(scaling->width, c.scaledWidth) << context;
        EXPECT_EQ(scaling->height, c.scaledHeight) << context;
    }
}

// The library crops a stored picture from even pixels; a picture drawn
// turned a quarter is scaled across what is stored down, and down what is
// stored across.
TEST(StoredWebPScaling, TurnsTheScalingBackAndCropsFromEvenPixels) {
    const struct {
        bool turned;
        WebPScaling drawn;
        WebPScaling stored;
    } cases[] = {
        {false, {{127, 0, 747, 747}, 200, 200}, {{126, 0, 747, 747}, 200, 200}},
        {false, {{0, 0, 4000, 3000}, 1120, 840}, {{0, 0, 4000, 3000}, 1120, 840}},
        {true, {{0, 501, 3000, 3000}, 840, 840}, {{500, 0, 3000, 3000}, 840, 840}},
        {true, {{0, 0, 4000, 3001}, 1120, 840}, {{0, 0, 3001, 4000}, 840, 1120}},
    };
    for (const auto& c : cases) {
        const WebPScaling stored = storedWebPScaling(c.drawn, c.turned);
        const std::string context = std::to_string(c.drawn.region.left) + "," + std::to_string(c.drawn.region.top) +
                                    (c.turned ? " turned" : "");
        EXPECT_EQ(stored.region.left, c.stored.region.left) << context;
        EXPECT_EQ(stored.region.top, c.stored.region.top) << context;
        EXPECT_EQ(stored.region.width, c.stored.region.width) << context;
        EXPECT_EQ(stored.region.height, c.stored.region.height) << context;
        EXPECT_EQ(stored.width, c.stored.width) << context;
        EXPECT_EQ(stored.height, c.stored.height) << context;
    }
}

TEST(ReducedSize, TheJpegDenominatorKeepsBothSidesAtLeastTheLeastSide) {
    const struct {
        std::int32_t width;
        std::int32_t height;
        std::int32_t leastSide;
        std::optional<int> denominator;
    } cases[] = {
        {6000, 4000, 420, 8},            // 750 x 500
        {4000, 6000, 420, 8},            // the same turned
        {3000, 2000, 420, 4},            // 250 at 1/8 is too short
        {3360, 3360, 420, 8},            // exactly 420 at 1/8
        {3353, 3353, 420, 8},            // 420 with the library's rounding up
        {3352, 3352, 420, 4},            // 419 at 1/8
        {840, 5000, 420, 2},             // the shorter side decides
        {839, 5000, 420, 2},             // 420 rounded up
        {838, 5000, 420, std::nullopt},  // 419 even at 1/2
        {420, 420, 420, std::nullopt},
        {6000, 4000, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jpegReductionFor(c.width, c.height, c.leastSide), c.denominator)
            << c.width << " x " << c.height << " for " << c.leastSide;
    }
}

TEST(ReducedSize, AFreelyScaledPictureHasItsShorterSideAtTheLeastSide) {
    const struct {
        std::int32_t width;
        std::int32_t height;
        std::optional<ReducedSize> size;
    } cases[] = {
        {6000, 4000, ReducedSize{630, 420}},
        {4000, 6000, ReducedSize{420, 630}},
        {840, 840, ReducedSize{420, 420}},
        {1001, 840, ReducedSize{501, 420}},  // 500.5 to the nearest
        {5000, 839, std::nullopt},           // less than twice: not worth a second decode
        {100, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ReducedSize> size = scaledReductionFor(c.width, c.height, 420);
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.width << " x " << c.height;
        if (!size) continue;
        EXPECT_EQ(size->width, c.size->width) << c.width << " x " << c.height;
        EXPECT_EQ(size->height, c.size->height) << c.width << " x " << c.height;
    }
}

}  // namespace
