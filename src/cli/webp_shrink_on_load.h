#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "imaging/fitted_square.h"
#include "imaging/picture_size.h"
#include "imaging/raster.h"

// A WebP decoded smaller for its square: the part of the picture drawn (the
// whole, or the square of a crop) and the size the library scales
// it to as it decodes.
struct WebPScaling {
    PictureRegion region;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The scaling of a width x height picture for an edge x edge square: the
// region drawn, scaled so that the side or sides the fit draws from (as
// for a JPEG's reduced decode) come out at twice the square
// (webpReducedSpan), the other
// side in proportion, rounded to the nearest pixel. The square's own area
// average then works on the library's means of the full picture. Nothing
// when that would not make the picture smaller: it is never enlarged.
std::optional<WebPScaling> webpScaling(std::int32_t width, std::int32_t height, std::int32_t edge, Fit fit,
                                       FocusPoint focus = {});

// The square of the WebP in data, the whole file, drawn from the scaled
// decode above, then turned upright and its colours converted as the look's
// decoding asks; the scaling follows the picture's upright sides when it is
// to be turned. Its size and orientation are read from data itself: an
// EXIF chunk follows the image data, beyond the start of a larger file
// that announced the size. Nothing when the data is no still WebP, its crop
// waits for the automatic focus, the picture is not large enough to be
// decoded smaller, or the decode fails:
// the exact decode then makes the square.
std::optional<Raster> drawScaledWebPSquare(ByteView data, const SquareLook& look);
