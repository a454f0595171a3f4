#pragma once

// Squares that keep their picture's transparency: rasters whose fourth
// byte is alpha, 0 (clear) wherever nothing is drawn. While a square is
// drawn its pixels are premultiplied (alpha_rows.h); straightenAlpha then
// gives each its colour back, as the encoders take it. An opaque picture
// draws the very colours of the square of the work canvas, all opaque.

#include <cstdint>
#include <optional>

#include "imaging/draw/drawing_style.h"
#include "imaging/picture.h"
#include "imaging/raster.h"
#include "imaging/draw/stretch.h"

// Whether pictures of the kind may have pixels that are not opaque: those
// whose pixels carry alpha, and icons and cursors, whose images carry masks.
bool mayBeTransparent(PictureKind kind);

// Draws rows whose fourth byte is premultiplied alpha stretched onto the
// rectangle at x, y of target, all four bytes copied, with the stretch of
// that quality.
void drawKeepingAlpha(const RowSource& rows, Raster& target, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, StretchQuality quality);

// Turns premultiplied pixels into pixels of straight alpha; whether any of
// them is not fully opaque.
bool straightenAlpha(Raster& square);

// Lays a square of straight alpha onto an opaque colour (0x00BBGGRR):
// every pixel is opaque after.
void compositeOnto(Raster& square, std::uint32_t colour);

// Whether any pixel of a square of straight alpha is not fully opaque.
bool anyTransparent(const Raster& square);

// The whole picture stretched over an edge x edge square, as the work
// canvas of the style stretches it, with straight alpha; nothing when the
// picture has no pixels or the square cannot be had.
std::optional<Raster> clearSquareOf(const Picture& picture, std::int32_t edge, const DrawingStyle& style);
