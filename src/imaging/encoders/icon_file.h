#pragma once

#include <cstdint>
#include <vector>

#include "app/bytes.h"
#include "imaging/raster.h"

// The largest image an icon file holds.
inline constexpr std::int32_t largestIconEdge = 256;

// The edges of the images in the icon of a square of edge: each of the
// standard 16, 24, 32, 48, 64, 128 and 256 that is at most edge, or edge
// alone when it is under 16 (and above 0).
std::vector<std::int32_t> iconEdges(std::int32_t edge);

// A Windows icon file of the images, in their order, each a square raster
// with straight alpha in its fourth byte and at most largestIconEdge on a
// side. Every image is 32-bit with alpha: one of 256 is stored as a PNG,
// the others as bitmaps with an AND mask that is set where they are fully
// transparent, as Windows itself stores them. Empty when there is no
// image, one is too large or not square, or memory fails.
Bytes encodeIconFile(const std::vector<Raster>& images);
