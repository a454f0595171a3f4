#pragma once

#include <cstdint>

#include "imaging/formats/picture_size.h"

// A point of a picture that a crop is centred on as nearly as the picture's
// edges let it: fractions of the width and the height, 0 to 1, from the
// top-left corner.
struct FocusPoint {
    double x = 0.5;
    double y = 0.5;
};

// The square of side pixels (at most the shorter side of the picture, at
// least 1) whose centre lies as near the focus as the picture allows, in
// whole pixels. The picture's centre gives its centred square, whose odd
// pixel of slack falls to the right and bottom.
PictureRegion squareNear(FocusPoint focus, std::int32_t width, std::int32_t height, std::int32_t side);
