#pragma once

// The file a square is saved as, in any of its types: the pixels each type
// is made of, and the one shape every saving path shares.

#include <cstdint>
#include <functional>
#include <optional>

#include "app/byte_view.h"
#include "imaging/draw/drawing_style.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/picture.h"
#include "imaging/raster.h"
#include "imaging/draw/square_fit.h"

// A square as a file of a type other than an icon. A square with alpha
// (straight, in the fourth byte) keeps it when it has any transparency and
// the type keeps it; else, as for a square without, the file is the very
// one that its opaque pixels' bitmap file image gives.
EncodedSquare encodeSquareRaster(const Raster& square, bool withAlpha, SquareEncoding encoding,
                                 const EncodingChoices& choices);

// Draws a square of the edge with straight alpha; nothing when it cannot.
using SquareDrawer = std::function<std::optional<Raster>(std::int32_t edge)>;

// An icon of the square of edge: each of its sizes (iconEdges) drawn by
// drawSquare. Icons have no quality to choose.
EncodedSquare encodeIconOfSquares(std::int32_t edge, const SquareDrawer& drawSquare, const EncodingChoices& choices);

// What a square made on the work canvas is saved from.
struct SavedSquareSources {
    ByteView bitmapFile;   // the square as the canvas made it, on white
    ByteView pictureFile;  // the picture it was drawn from; empty for none
    DecodeOptions decoding;
    FitChoice fit;  // how the square was drawn
    DrawingStyle style;  // the canvas's, when the square was made
};

// The square as a file of the encoding. A JPEG is the square as the
// canvas made it. A PNG or WebP is the picture drawn anew at the square's
// edge with its transparency when its kind may have any, else the square
// as it is. An icon holds the picture drawn anew at each of its sizes, and
// fails without a picture. Cropped or padded, a picture is drawn anew as
// the fit draws it, where the square may hold transparency: the picture's
// own, or a pad's clear bands.
EncodedSquare encodeSavedSquare(const SavedSquareSources& sources, SquareEncoding encoding,
                                const EncodingChoices& choices);
