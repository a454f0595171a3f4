/*
 * Checks the square-fitting helpers against table-driven cases. cropSide gives the side of a
 * square crop as a share of the picture's shorter side, and regionDrawn places that square around
 * a focus point. Stretch and pad fitting ignore both focus and share.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "imaging/draw/square_fit.h"

namespace {

TEST(SquareFit, CropSidesFollowTheirShareOfTheLargestSquare) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        double share;
        std::int32_t side;
    };
    // The rows require the side to be the share of the shorter side rounded to nearest, held
    // between a tenth of that side and the whole side, and never under one pixel.
    const Case cases[] = {
        {4000, 3000, 1.0, 3000},   // the largest square
        {4000, 3000, 0.5, 1500},
        {4000, 3000, 0.1, 300},    // the closest crop
        {4000, 3000, 0.01, 300},   // no closer than that
        {4000, 3000, 2.0, 3000},   // no larger than the picture
        {3, 5, 0.5, 2},            // 1.5 rounds up
        {5, 1, 0.1, 1},            // never below one pixel
        {7, 7, 0.999, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cropSide(c.width, c.height, c.share), c.side) << c.width << "x" << c.height << " at " << c.share;
    }
}

TEST(SquareFit, ACropOfAShareLiesAtItsFocusWithinThePicture) {
    struct Case {
        FocusPoint focus;
        double share;
        PictureRegion region;
    };
    // On 400 x 300 the largest square is 300. At share 0.2 the side is 60, centred on focus (100,
    // 225), giving left 70 and top 195; a square that would cross an edge is pushed back inside.
    const Case cases[] = {
        {{0.5, 0.5}, 1.0, {50, 0, 300, 300}},
        {{0.5, 0.5}, 0.5, {125, 75, 150, 150}},
        {{0.0, 0.0}, 0.5, {0, 0, 150, 150}},      // held inside at the top left
        {{1.0, 1.0}, 0.5, {250, 150, 150, 150}},  // and at the bottom right
        {{0.25, 0.75}, 0.2, {70, 195, 60, 60}},
    };
    for (const Case& c : cases) {
        const PictureRegion region = regionDrawn(400, 300, Fit::Crop, c.focus, c.share);
        EXPECT_EQ(region.left, c.region.left);
        EXPECT_EQ(region.top, c.region.top);
        EXPECT_EQ(region.width, c.region.width);
        EXPECT_EQ(region.height, c.region.height);
    }
}

TEST(SquareFit, StretchAndPadDrawTheWholePictureWhateverTheShare) {
    for (const Fit fit : {Fit::Stretch, Fit::Pad}) {
        const PictureRegion region = regionDrawn(400, 300, fit, FocusPoint{0.1, 0.9}, 0.3);
        EXPECT_EQ(region.left, 0);
        EXPECT_EQ(region.top, 0);
        EXPECT_EQ(region.width, 400);
        EXPECT_EQ(region.height, 300);
    }
}

}  // namespace
