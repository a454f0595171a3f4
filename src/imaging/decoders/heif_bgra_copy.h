#pragma once

// The samples libheif hands over for a decoded picture, copied into the
// picture's buffer as blue, green, red and straight alpha, top row first:
// the part of the library's frame that the picture covers. Each checks the
// frame's planes against the region first and copies nothing when they do
// not hold it.

#include <libheif/heif.h>

#include "app/bytes.h"
#include "imaging/formats/picture_size.h"

// From interleaved red, green, blue and alpha, alpha made straight where
// the file stores it premultiplied.
bool copyInterleavedRgbaAsBgra(const heif_image* image, PictureRegion region, bool premultiplied, Bytes& pixels);

// From the red, green and blue planes of an opaque picture, alpha 255; the
// rows are shared over the worker pool.
bool copyRgbPlanesAsBgra(const heif_image* image, PictureRegion region, Bytes& pixels);
