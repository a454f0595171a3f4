#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "imaging/draw/fitted_square.h"
#include "imaging/formats/picture_size.h"
#include "imaging/raster.h"

// The square of the WebP in data, the whole file, drawn from its scaled
// decode (webpScaling), then turned upright and its colours converted as
// the look's decoding asks; the scaling follows the picture's upright sides
// when it is to be turned. Its size and orientation are read from data
// itself: an EXIF chunk follows the image data, beyond the start of a
// larger file that announced the size. Nothing when the data is no still
// WebP, its crop waits for the automatic focus, the picture is not large
// enough to be decoded smaller, or the decode fails: the exact decode then
// makes the square.
std::optional<Raster> drawScaledWebPSquare(ByteView data, const SquareLook& look);
