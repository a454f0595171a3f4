/*
 * Tests blurBandsAround, which repaints the parts of a square outside a drawn picture with a
 * blurred enlargement of that picture. The picture is painted into a white square, the call is
 * made, and the result is checked. A one-colour picture must spread exactly, two halves must reach
 * their own sides, and the picture's own pixels must stay unchanged.
 */
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "imaging/draw/blurred_ground.h"

namespace {

constexpr std::uint32_t red = 0xD02010;
constexpr std::uint32_t blue = 0x1030C0;

// Shift 16 gives red and 0 gives blue, matching the 0xRRGGBB constants above.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// A square of edge pixels, white but for the picture: its left half red
// and its right half blue, or all red.
Raster squareWith(std::int32_t edge, const PictureRegion& picture, bool halves) {
    Raster square = *Raster::create(edge, edge);
    square.fill(0xFFFFFF);
    for (std::int32_t y = picture.top; y < picture.top + picture.height; ++y) {
        for (std::int32_t x = picture.left; x < picture.left + picture.width; ++x) {
            // For the portrait, x from 30 to 49 is red and x from 50 to 69 is blue.
            square.row(y)[x] = halves && x >= picture.left + picture.width / 2 ? blue : red;
        }
    }
    return square;
}

// The portrait leaves bands 30 pixels wide at left and right. The landscape leaves 21 rows above
// and 21 below, since 21 + 58 = 79.
const PictureRegion portrait{30, 0, 40, 100};
const PictureRegion landscape{0, 21, 100, 58};

TEST(BlurredGround, AOneColourPictureGivesAGroundOfItsColour) {
    for (const PictureRegion& picture : {portrait, landscape}) {
        Raster square = squareWith(100, picture, false);
        blurBandsAround(square, picture);
        for (std::int32_t y = 0; y < 100; ++y) {
            // Exact equality means no white from the original fill leaks into the ground.
            for (std::int32_t x = 0; x < 100; ++x) ASSERT_EQ(square.pixel(x, y), red) << x << "," << y;
        }
    }
}

// The ground takes the picture's colours where they lie, blurred: no step
// between neighbouring pixels of the bands, and the picture left as drawn.
TEST(BlurredGround, TheGroundIsThePictureEnlargedAndBlurred) {
    for (const PictureRegion& picture : {portrait, landscape}) {
        Raster square = squareWith(100, picture, true);
        // An untouched copy, against which the picture region is compared after blurring.
        const Raster drawn = squareWith(100, picture, true);
        blurBandsAround(square, picture);
        const std::uint32_t leftEdge = square.pixel(0, 0);
        const std::uint32_t rightEdge = square.pixel(99, 99);
        // The top-left corner lies beside the red half and the bottom-right corner beside the blue
        // half, so each corner must lean to that colour.
        EXPECT_GT(channel(leftEdge, 16), channel(leftEdge, 0)) << std::hex << leftEdge;
        EXPECT_GT(channel(rightEdge, 0), channel(rightEdge, 16)) << std::hex << rightEdge;
        for (std::int32_t y = 0; y < 100; ++y) {
            for (std::int32_t x = 0; x < 100; ++x) {
                const bool inPicture = x >= picture.left && x < picture.left + picture.width && y >= picture.top &&
                                       y < picture.top + picture.height;
                if (inPicture) {
                    ASSERT_EQ(square.pixel(x, y), drawn.pixel(x, y)) << x << "," << y;
                } else if (x > 0 && !(x - 1 >= picture.left && x - 1 < picture.left + picture.width &&
                                      y >= picture.top && y < picture.top + picture.height)) {
                    for (const int shift : {0, 8, 16}) {
                        // No channel may change by more than 12 between horizontal neighbours in a
                        // band.
                        ASSERT_LE(std::abs(channel(square.pixel(x, y), shift) - channel(square.pixel(x - 1, y), shift)),
                                  12)
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
