// The size a WebP is scaled to as it decodes for a square.

#include "cli/webp_shrink_on_load.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
