#pragma once

#include "app/bytes.h"
#include "imaging/encoders/bitmap_rows.h"

// One encoder a format, each reading a square's pixels from its bitmap
// file image and giving a whole file, or empty bytes when the library
// fails or the file cannot be held in memory. None of them keeps anything.

// An 8-bit RGB PNG.
Bytes encodePng(const BitmapRows& rows);
// A baseline JPEG at quality 1 to 100, with libjpeg's defaults otherwise,
// but from quality 90 up with the colour at full resolution (4:4:4).
Bytes encodeJpeg(const BitmapRows& rows, int quality);
// A lossless WebP.
Bytes encodeWebp(const BitmapRows& rows);
