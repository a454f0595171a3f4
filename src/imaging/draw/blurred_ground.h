#pragma once

#include "imaging/formats/picture_size.h"
#include "imaging/raster.h"

// The ground that video editors give a portrait clip on a wide screen,
// for a picture padded into its square: the picture itself, enlarged to
// cover the square and blurred until only its colours remain.
//
// Fills the square's pixels outside `picture`, the rectangle where the
// picture is already drawn, with that ground. It is made from the drawing
// itself (its centred square, reduced, blurred and enlarged again), so the
// picture's rows are read once, as a streamed decode needs. The rectangle
// lies within the square.
void blurBandsAround(Raster& square, const PictureRegion& picture);
