#pragma once

#include <cstdint>

#include "app/text.h"
#include "imaging/draw/drawing_style.h"
#include "imaging/picture.h"
#include "imaging/draw/square_fit.h"

// Makes the square: the picture at sourcePath stretched to edge x edge on
// the work canvas in the style, captured as a bitmap file image that
// replaces outputImage. A source that is no picture gives a square of the
// style's paper; an edge that cannot be captured makes outputImage empty.
// True when a picture was drawn; the window's actions need not ask.
//
// The decoded source is kept for the next square of the same file
// (imaging/rows/decoded_source.h).
bool resizeToSquare(const Text& sourcePath, std::int32_t edge, const DrawingStyle& style);

// The square of the fit: a stretch is the square above, to the byte; a crop
// or a pad is drawn from a new read of the file as `square` draws it
// (fitted_square.h), a pad's clear bands white.
bool resizeToSquare(const Text& sourcePath, std::int32_t edge, const FitChoice& fit, const DrawingStyle& style);

// The same square, for a file squared just once: a JPEG is drawn while it is
// decoded, without ever holding the whole picture, and nothing is kept. The
// decoding options may keep the stored orientation or colours.
bool resizeToSquareOnce(const Text& sourcePath, std::int32_t edge, const DrawingStyle& style,
                        DecodeOptions decoding = {});
