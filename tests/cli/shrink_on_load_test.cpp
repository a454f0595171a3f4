// A JPEG's square drawn from its reduced decode.

#include "cli/shrink_on_load.h"

#include <gtest/gtest.h>

#include "cli/batch_options.h"
#include "imaging/formats/picture_size.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"

namespace {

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
