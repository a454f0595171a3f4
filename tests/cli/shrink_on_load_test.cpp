// The reduced size a JPEG is decoded at for a square.

#include "cli/shrink_on_load.h"

#include <gtest/gtest.h>

#include "cli/batch_options.h"
#include "imaging/picture_size.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"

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

// A phone's portrait photo, stored on its side: turned upright it is left
// to the exact decode; kept as stored it is reduced at its stored size,
// whatever size its headers announce upright.
TEST(DrawShrunkSquare, ReducesATurnedPhotoOnlyWhenItIsKeptAsStored) {
    jpeg_png_files::JpegDescription stored;
    stored.width = 960;
    stored.height = 704;
    stored.samples.assign(std::size_t(3) * stored.width * stored.height, 0x80);
    const jpeg_png_files::FileBytes photo = metadata_files::withJpegExif(
        jpeg_png_files::writeJpeg(stored), metadata_files::exifWithOrientation(6, false));
    const ByteView data = jpeg_png_files::viewOf(photo);
    const std::optional<PictureSize> announced = readPictureSize(data);
    ASSERT_TRUE(announced);
    ASSERT_EQ(announced->width, 704);
    for (const Fit fit : {Fit::Stretch, Fit::Crop, Fit::Pad}) {
        const SquareLook upright = squareLook(40, {fit, {}, {}}, {}, commandLineDrawing);
        const SquareLook keptAsStored = squareLook(40, {fit, {}, {}}, {false, true}, commandLineDrawing);
        EXPECT_FALSE(drawShrunkSquare(data, *announced, upright)) << static_cast<int>(fit);
        EXPECT_TRUE(drawShrunkSquare(data, *announced, keptAsStored)) << static_cast<int>(fit);
    }
}

}  // namespace
