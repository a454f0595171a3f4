#pragma once

#include <cstdint>
#include <optional>

#include "imaging/draw/focus.h"
#include "imaging/formats/picture_size.h"

// How a picture fills its square, wherever a square is drawn: the geometry
// that the window, `square` and the batch share.

// Stretched whole; cropped to a square of the picture, stretched; or padded:
// fitted whole inside on a ground.
enum class Fit { Stretch, Crop, Pad };

// What a crop is centred on: the picture's centre, the part that draws the
// eye (attention.h), or a point of the user's; and how much of the picture
// it takes: its side as a share of the largest square's, from
// leastCropShare (a close crop) to 1 (the largest square).
struct CropFocus {
    enum class Kind { Centre, Attention, Point };
    static constexpr double leastCropShare = 0.1;

    Kind kind = Kind::Centre;
    FocusPoint point;  // of Point
    double share = 1.0;

    static CropFocus at(FocusPoint point) { return {Kind::Point, point}; }
};

// What shows around a padded picture: a colour, nothing (clear, where the
// file keeps transparency, white where it does not), or the picture itself
// enlarged and blurred (blurred_ground.h).
struct PadGround {
    enum class Kind { Colour, Clear, Blur };
    Kind kind = Kind::Colour;
    std::uint32_t colour = 0xFFFFFF;  // of Colour, 0x00BBGGRR

    static PadGround of(std::uint32_t colour) { return {Kind::Colour, colour}; }
};

// A user's choice of fit, with the focus of a crop and the ground of a pad.
struct FitChoice {
    Fit fit = Fit::Stretch;
    CropFocus focus;
    PadGround ground;
};

// The side or sides of a width x height picture that the fit spans the
// square with: the shorter for a crop, which squeezes it onto the square;
// the longer for a pad, which fits it; the shorter for a stretch, which
// fills both with the picture and so needs both at least that long.
std::int64_t drawnSide(std::int64_t width, std::int64_t height, Fit fit);

// The side of a crop of a width x height picture that takes share of its
// largest square's side: rounded to the nearest pixel, at least 1, at most
// the shorter side. A share of 1 gives the shorter side itself.
std::int32_t cropSide(std::int32_t width, std::int32_t height, double share);

// The part of a width x height picture that is drawn: the whole of it, or
// for a crop its square of the share nearest the point (the centre and a
// share of 1 give the centred largest square).
PictureRegion regionDrawn(std::int32_t width, std::int32_t height, Fit fit, FocusPoint focus = {},
                          double share = 1.0);

// The point a crop is centred on, when it is known before the picture is
// seen: none for the automatic focus.
std::optional<FocusPoint> knownFocus(const CropFocus& focus);

// Where a padded width x height picture lies in its edge x edge square:
// the longer side spans it; the shorter keeps the proportion, rounded to
// the nearest pixel and at least one, and is centred.
PictureRegion paddedPlacement(std::int64_t width, std::int64_t height, std::int32_t edge);
