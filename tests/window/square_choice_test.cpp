#include <utility>

#include <gtest/gtest.h>

#include "window/preview_menu.h"
#include "window/square_choice.h"

namespace {

// A picture of 400 x 300 with no sample: its crop starts in the middle.
SquareChoice choiceOnPicture() {
    SquareChoice choice;
    choice.startPicture(400, 300, std::nullopt);
    return choice;
}

TEST(SquareChoice, AStartIsAStretchOnWhiteWithTheLargestCentredCrop) {
    const SquareChoice choice = choiceOnPicture();
    EXPECT_EQ(choice.fit(), Fit::Stretch);
    EXPECT_EQ(choice.ground(), GroundChoice::White);
    EXPECT_DOUBLE_EQ(choice.focus().x, 0.5);
    EXPECT_DOUBLE_EQ(choice.focus().y, 0.5);
    EXPECT_DOUBLE_EQ(choice.share(), 1.0);
}

// The largest square of a 400 x 300 picture is 300 wide; shown 150 pixels
// wide, a pixel of the preview is two of the picture.
TEST(SquareChoice, DraggingMovesTheCropTheOtherWayNoFurtherThanTheEdges) {
    struct Case {
        double dx;
        double dy;
        double x;
        double y;
    };
    const Case cases[] = {
        {-10, 0, 0.55, 0.5},    // the picture to the left: the crop to the right
        {10, 0, 0.45, 0.5},
        {-1000, 0, 0.625, 0.5},  // its right edge at the picture's
        {1000, 0, 0.375, 0.5},
        {0, 40, 0.375, 0.5},  // a crop as tall as the picture cannot move down
    };
    SquareChoice choice = choiceOnPicture();
    for (const Case& c : cases) {
        if (c.dy == 0) choice = choiceOnPicture();
        choice.dragPicture(c.dx, c.dy, 150);
        EXPECT_NEAR(choice.focus().x, c.x, 1e-9) << c.dx << "," << c.dy;
        EXPECT_NEAR(choice.focus().y, c.y, 1e-9) << c.dx << "," << c.dy;
    }
}

TEST(SquareChoice, TheWheelTakesACloserCropDownToATenthAndBackToTheLargest) {
    SquareChoice choice = choiceOnPicture();
    choice.turnWheel(1);
    EXPECT_NEAR(choice.share(), SquareChoice::shareStep, 1e-12);
    choice.turnWheel(100);
    EXPECT_DOUBLE_EQ(choice.share(), CropFocus::leastCropShare);
    // A close crop moves over the whole picture, also downwards.
    choice.dragPicture(0, -1000, 150);
    EXPECT_NEAR(choice.focus().y, 1.0 - 0.05, 1e-9);
    choice.turnWheel(-100);
    EXPECT_DOUBLE_EQ(choice.share(), 1.0);
    EXPECT_DOUBLE_EQ(choice.focus().y, 0.5);  // the largest square is as tall as the picture
}

TEST(SquareChoice, TheChoiceIsDrawnAsTheFitWithItsCropAndGround) {
    SquareChoice choice = choiceOnPicture();
    choice.chooseFit(Fit::Crop);
    choice.turnWheel(2);
    choice.dragPicture(-20, 0, 100);
    const FitChoice cropped = choice.fitChoice();
    EXPECT_EQ(cropped.fit, Fit::Crop);
    EXPECT_EQ(cropped.focus.kind, CropFocus::Kind::Point);
    EXPECT_DOUBLE_EQ(cropped.focus.point.x, choice.focus().x);
    EXPECT_DOUBLE_EQ(cropped.focus.share, choice.share());

    struct Case {
        GroundChoice ground;
        PadGround::Kind kind;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {GroundChoice::White, PadGround::Kind::Colour, 0xFFFFFF},
        {GroundChoice::Black, PadGround::Kind::Colour, 0x000000},
        {GroundChoice::Clear, PadGround::Kind::Clear, 0xFFFFFF},
        {GroundChoice::Blur, PadGround::Kind::Blur, 0xFFFFFF},
    };
    choice.chooseFit(Fit::Pad);
    for (const Case& c : cases) {
        choice.chooseGround(c.ground);
        EXPECT_EQ(choice.fitChoice().ground.kind, c.kind);
        EXPECT_EQ(choice.fitChoice().ground.colour, c.colour);
    }
}

// A sample with a bright detail at its right: the crop starts there, and
// goes back there after a drag.
TEST(SquareChoice, ACropStartsAndReturnsToTheAutomaticFocus) {
    Raster sample = *Raster::create(160, 80);
    sample.fill(0x808080);
    for (int y = 20; y < 60; ++y) {
        for (int x = 130; x < 150; ++x) sample.row(y)[x] = (x + y) % 2 == 0 ? 0xFF2020 : 0x20FF20;
    }
    SquareChoice choice;
    choice.startPicture(1600, 800, std::move(sample));
    EXPECT_GE(choice.focus().x, 0.68);  // its square holds the detail
    const double automatic = choice.focus().x;
    choice.dragPicture(500, 0, 400);
    EXPECT_LT(choice.focus().x, automatic);
    choice.returnToAutomaticFocus();
    EXPECT_DOUBLE_EQ(choice.focus().x, automatic);
}

}  // namespace
