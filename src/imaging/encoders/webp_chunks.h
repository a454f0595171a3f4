#pragma once

#include <cstdint>

#include "app/byte_view.h"
#include "app/bytes.h"

// The WebP file that libwebp made, with the EXIF block in an EXIF chunk at
// its end. A file in the simple layout (one VP8 or VP8L chunk) is given the
// extended layout's VP8X header first, announcing the picture's size, its
// alpha when it has any, and the EXIF chunk. Empty when the file is not
// one libwebp makes or cannot be held in memory.
Bytes withExifChunk(ByteView webp, ByteView exif, std::int32_t width, std::int32_t height, bool alpha);
