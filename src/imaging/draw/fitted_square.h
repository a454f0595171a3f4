#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "imaging/draw/drawing_style.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_source.h"
#include "imaging/picture.h"
#include "imaging/raster.h"
#include "imaging/draw/square_fit.h"
#include "imaging/draw/stretch.h"

// How a square is to look.
struct SquareLook {
    std::int32_t edge = 1;
    Fit fit = Fit::Stretch;
    CropFocus focus;         // of a crop
    PadGround ground;        // of a pad
    DecodeOptions decoding;  // upright, sRGB, or the raw numbers
    DrawingStyle style;      // the work canvas's paper, and the stretch
    // Whether the square keeps the picture's transparency: its pixels then
    // carry straight alpha in their fourth byte, and what the picture does
    // not cover is clear, pad's bands too. Else the square is opaque, its
    // fourth byte 0.
    bool keepsAlpha = false;
};

SquareLook squareLook(std::int32_t edge, const FitChoice& choice, DecodeOptions decoding, const DrawingStyle& style);

// The picture in data drawn as an edge x edge square with the look's
// stretch. Stretched, it is the very square of the work canvas: the same
// pixels as `square` makes. Cropped, the picture's largest square nearest
// the focus fills it (for the automatic focus, the picture is decoded whole
// first). Padded, the whole picture lies centred on the ground, which
// transparent pixels are composited onto as well (white under a blurred
// ground). Nothing when data is no picture the decoders can read, or the
// square cannot be had. Needs no shared state: any number of threads may
// draw.
std::optional<Raster> drawFittedSquare(ByteView data, const SquareLook& look);
// The same for a picture whose headers a caller has read already: the
// decode goes on from that opening.
std::optional<Raster> drawFittedSquare(PictureSource& source, OpenedPicture& opened, const SquareLook& look);

// The rows drawn as the square of a picture of width x height pixels, such
// as the picture decoded at a reduced size or a part of it: its placement
// when padded follows the picture's own proportions; cropped rows that are
// already square are the crop. The automatic focus reads the rows twice:
// rows that must be read in order give nothing with it. Nothing when the
// square cannot be had.
std::optional<Raster> drawFittedRows(const RowSource& rows, std::int64_t width, std::int64_t height,
                                     const SquareLook& look);

// A decoded picture drawn the same way, its transparent pixels composited
// as drawFittedSquare composites them.
std::optional<Raster> drawFittedPicture(const Picture& picture, std::int64_t width, std::int64_t height,
                                        const SquareLook& look);

// Whether a square of the look, drawn from a picture of the kind, may hold
// transparency for a file that keeps it: a pad's clear bands, and the
// picture's own transparency unless a pad lays it on a colour or on its
// blurred copy.
bool mayHaveTransparency(const SquareLook& look, PictureKind kind);

// Lays a square of straight alpha, drawn from a width x height picture,
// onto the pad's colour or blurred ground, which leaves every pixel opaque;
// a square of any other look stays as it is.
void layOnGround(Raster& square, std::int64_t width, std::int64_t height, const SquareLook& look);
