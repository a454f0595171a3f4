#pragma once

#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/encoders/square_rows.h"

// One encoder a format, each reading a square's rows and giving a whole
// file, or empty bytes when the library fails or the file cannot be held in
// memory. Each carries the EXIF block it is given (the TIFF structure), and
// nothing else of the picture it was made from.

// An 8-bit PNG, RGB or, for rows with alpha, RGBA, tagged as sRGB; the EXIF
// block in an eXIf chunk.
Bytes encodePng(const SquareRows& rows, ByteView exif = {});
// A baseline JPEG at quality 1 to 100, with libjpeg's defaults otherwise,
// but from quality 90 up with the colour at full resolution (4:4:4); the
// EXIF block in an APP1 segment. Opaque rows only: rows with alpha give no
// file.
Bytes encodeJpeg(const SquareRows& rows, int quality, ByteView exif = {});
// A WebP: lossless, or lossy at a quality of 1 to 100 when one is given;
// the EXIF block in an EXIF chunk.
Bytes encodeWebp(const SquareRows& rows, std::optional<int> lossyQuality = std::nullopt, ByteView exif = {});
