#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "imaging/draw/attention.h"
#include "imaging/draw/focus.h"

namespace {

constexpr std::uint32_t grey = 0x808080;
constexpr std::uint32_t skin = 0xE0AC8C;  // a light skin tone
constexpr std::uint32_t shirt = 0x303848;

Raster painted(std::int32_t width, std::int32_t height, const std::function<std::uint32_t(int, int)>& colourAt) {
    Raster raster = *Raster::create(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) raster.row(y)[x] = colourAt(x, y);
    }
    return raster;
}

bool inside(int x, int y, int left, int top, int side) {
    return x >= left && x < left + side && y >= top && y < top + side;
}

// Where the square of the given side lands in the sample itself.
PictureRegion cropOf(const Raster& sample, double sideFraction) {
    const std::int32_t side = static_cast<std::int32_t>(sideFraction * std::min(sample.width(), sample.height()));
    return squareNear(attentionFocus(sample, sideFraction), sample.width(), sample.height(), side);
}

bool holds(const PictureRegion& crop, int left, int top, int side) {
    return crop.left <= left && crop.top <= top && crop.left + crop.width >= left + side &&
           crop.top + crop.height >= top + side;
}

TEST(Focus, SquaresLieNearTheirPointWithinThePicture) {
    struct Case {
        FocusPoint focus;
        std::int32_t width, height, side;
        PictureRegion square;
    };
    const Case cases[] = {
        {{0.5, 0.5}, 160, 90, 90, {35, 0, 90, 90}},
        {{0.5, 0.5}, 91, 160, 90, {0, 35, 90, 90}},  // the odd pixel of slack after the square
        {{0.5, 0.5}, 7, 7, 7, {0, 0, 7, 7}},
        {{0.0, 0.0}, 160, 90, 40, {0, 0, 40, 40}},
        {{1.0, 1.0}, 160, 90, 40, {120, 50, 40, 40}},
        {{0.25, 0.5}, 160, 90, 40, {20, 25, 40, 40}},
        {{-3.0, 7.0}, 160, 90, 40, {0, 50, 40, 40}},   // held to the picture
        {{0.5, 0.5}, 160, 90, 500, {35, 0, 90, 90}},   // no larger than the shorter side
        {{0.5, 0.5}, 160, 90, 0, {79, 44, 1, 1}},      // nor smaller than a pixel
    };
    for (const Case& c : cases) {
        const PictureRegion got = squareNear(c.focus, c.width, c.height, c.side);
        EXPECT_EQ(got.left, c.square.left) << c.width << "x" << c.height << " side " << c.side;
        EXPECT_EQ(got.top, c.square.top) << c.width << "x" << c.height << " side " << c.side;
        EXPECT_EQ(got.width, c.square.width);
        EXPECT_EQ(got.height, c.square.height);
    }
}

// A flat picture with a small detailed object in one place: the crop holds
// the object, at the largest square and at a closer one.
TEST(Attention, TheCropHoldsADetailedObjectOnAFlatGround) {
    struct Case {
        std::int32_t width, height;
        int objectLeft, objectTop;
    };
    const int objectSide = 16;
    for (const Case& c : {Case{160, 90, 136, 8}, Case{160, 90, 6, 60}, Case{90, 160, 40, 140}, Case{90, 160, 4, 2}}) {
        const Raster sample = painted(c.width, c.height, [&](int x, int y) {
            const bool object = inside(x, y, c.objectLeft, c.objectTop, objectSide);
            return object && (x / 2 + y / 2) % 2 ? 0xF0F0F0u : grey;
        });
        for (const double sideFraction : {1.0, 0.3}) {
            EXPECT_TRUE(holds(cropOf(sample, sideFraction), c.objectLeft, c.objectTop, objectSide))
                << c.width << "x" << c.height << " object at " << c.objectLeft << "," << c.objectTop << " side "
                << sideFraction;
        }
    }
}

// A portrait-like picture: a face to one side above a dark shirt, before
// a plain wall. A close crop goes to the face.
TEST(Attention, AFaceOffCentreDrawsTheCrop) {
    const int faceX = 30, faceY = 40, radius = 18;
    const Raster sample = painted(160, 120, [&](int x, int y) {
        const int dx = x - faceX, dy = y - faceY;
        if (dx * dx + dy * dy * 3 / 4 <= radius * radius) return skin;
        if (y > faceY + radius && x < faceX + 2 * radius) return shirt;
        return 0xA0A4A8u;
    });
    const PictureRegion crop = cropOf(sample, 0.4);
    EXPECT_TRUE(inside(faceX, faceY, crop.left, crop.top, crop.width)) << crop.left << "," << crop.top;

    const FocusPoint whole = attentionFocus(sample);
    EXPECT_LT(whole.x, 0.5);  // the largest square leans to the face's side
}

// With nothing to draw the eye, or only a photo's faint noise, the crop is
// the picture's centred square, at any size of picture.
TEST(Attention, APictureWithNothingInItIsCroppedInTheMiddle) {
    const Raster flat = painted(161, 90, [](int, int) { return grey; });
    const Raster faint = painted(90, 161, [](int x, int y) { return grey + ((x * 7 + y * 13) % 3) * 0x010101u; });
    for (const Raster* sample : {&flat, &faint}) {
        for (const double sideFraction : {1.0, 0.5}) {
            const FocusPoint focus = attentionFocus(*sample, sideFraction);
            EXPECT_EQ(focus.x, 0.5);
            EXPECT_EQ(focus.y, 0.5);
        }
    }
    const PictureRegion full = squareNear(attentionFocus(flat), 4830, 2700, 2700);
    EXPECT_EQ(full.left, (4830 - 2700) / 2);
}

}  // namespace
