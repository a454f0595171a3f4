#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "cli/batch_options.h"
#include "imaging/picture.h"
#include "imaging/raster.h"
#include "imaging/stretch.h"

// How a square is to look.
struct SquareLook {
    std::int32_t edge = 1;
    Fit fit = Fit::Stretch;
    std::uint32_t background = 0xFFFFFF;  // of pad, 0x00BBGGRR
    DecodeOptions decoding;               // upright, sRGB, or the raw numbers
    // Whether the square keeps the picture's transparency: its pixels then
    // carry straight alpha in their fourth byte, and what the picture does
    // not cover is clear, pad's bands too. Else the square is opaque, its
    // fourth byte 0.
    bool keepsAlpha = false;
};

// The picture in data drawn as an edge x edge square with the exact area
// stretch. Stretched, it is the very square of the work canvas: the same
// pixels as `square` makes. Cropped, the centred largest square of the
// picture fills it. Padded, the whole picture lies centred on the
// background, which transparent pixels are composited onto as well.
// Nothing when data is no picture the decoders can read, or the square
// cannot be had. Needs no shared state: any number of threads may draw.
std::optional<Raster> drawFittedSquare(ByteView data, const SquareLook& look);

// The rows drawn as the square of a picture of width x height pixels, such
// as the picture decoded at a reduced size: its placement when padded
// follows the picture's own proportions. Nothing when the square cannot be
// had.
std::optional<Raster> drawFittedRows(const RowSource& rows, std::int64_t width, std::int64_t height,
                                     const SquareLook& look);

// A decoded picture drawn the same way, its transparent pixels composited
// as drawFittedSquare composites them.
std::optional<Raster> drawFittedPicture(const Picture& picture, std::int64_t width, std::int64_t height,
                                        const SquareLook& look);
