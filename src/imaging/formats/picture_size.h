#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"

// The size a picture's headers announce, read without decoding anything, so
// that a caller can tell what a decode will cost before it starts.
struct PictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// A part of a picture, in its own pixels.
struct PictureRegion {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The announced size of the picture in data, recognised by its content, as
// an upper bound of what its decode holds: a GIF gives the larger of its
// screen and its first image in each direction, an icon or cursor file the
// largest of its images. The size is the upright one: width and height
// swapped for a picture its orientation turns a quarter. Nothing when the data is no picture or its headers
// cannot be read; the decode would then fail as well.
std::optional<PictureSize> readPictureSize(ByteView data);

// The most bytes a pixel of the announced size that the decode of the
// picture in data holds at once, with the copies that turning it upright,
// converting its colours and drawing its square from it make: what a
// caller reserves before the decode. Measured for each kind (by
// bench_decode_peak) and rounded up; 0 when data is no picture.
std::uint32_t decodeBytesPerPixel(ByteView data);
