/*
 * Checks that newPicture allocates pixels sized for each kind's layout: 3 bytes per pixel for JPEG
 * and BMP, 4 for PNG, WebP, TIFF and HEIF. It also checks that newPicture refuses sizes outside
 * the limit, and that pictureOf keeps the block it is given.
 */
#include <gtest/gtest.h>

#include "imaging/limits.h"
#include "imaging/formats/new_picture.h"

namespace {

TEST(NewPicture, HoldsThePixelsOfItsKindsLayout) {
    const struct {
        PictureKind kind;
        std::size_t bytesPerPixel;
    } cases[] = {
        {PictureKind::Jpeg, 3}, {PictureKind::Bmp, 3},  {PictureKind::Png, 4},
        {PictureKind::WebP, 4}, {PictureKind::Tiff, 4}, {PictureKind::Heif, 4},
    };
    for (const auto& c : cases) {
        const std::optional<Picture> picture = newPicture(c.kind, 7, 5);
        ASSERT_TRUE(picture) << static_cast<int>(c.kind);
        EXPECT_EQ(picture->kind, c.kind);
        EXPECT_EQ(picture->width, 7);
        EXPECT_EQ(picture->height, 5);
        EXPECT_EQ(picture->pixels.size(), 7 * 5 * c.bytesPerPixel) << static_cast<int>(c.kind);
        EXPECT_EQ(picture->icon, nullptr);
    }
}

TEST(NewPicture, RefusesSizesBeyondTheDecodersLimit) {
    // The cases cover zero and negative sides, and a single side above maxPicturePixels. They also
    // include a product just over the limit (half plus one, times 2, is one or two past it) and a
    // product too large for int64.
    const struct {
        std::int64_t width;
        std::int64_t height;
    } cases[] = {
        {0, 5}, {5, 0}, {-1, 5}, {5, -1}, {maxPicturePixels + 1, 1}, {1, maxPicturePixels + 1},
        {maxPicturePixels / 2 + 1, 2}, {INT64_MAX, INT64_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(newPicture(PictureKind::Png, c.width, c.height)) << c.width << " x " << c.height;
    }
}

TEST(PictureOf, KeepsThePixelsItIsGiven) {
    Bytes pixels = Bytes::tryOfSize(6);
    const std::uint8_t* block = pixels.data();
    const Picture picture = pictureOf(PictureKind::Pcx1, 9, 3, std::move(pixels));
    EXPECT_EQ(picture.kind, PictureKind::Pcx1);
    EXPECT_EQ(picture.width, 9);
    EXPECT_EQ(picture.height, 3);
    // The same data pointer shows the block was moved into the picture rather than copied.
    EXPECT_EQ(picture.pixels.data(), block);
}

}  // namespace
