#pragma once

#include <optional>

#include "app/byte_view.h"
#include "imaging/picture_size.h"

// libheif 1.15 sizes what it allocates by what the coded data and the
// derived images' own descriptions say: an HEVC decoder's frames by the
// sequence parameter sets, a grid's or an overlay's canvas by its
// descriptor. It does not hold either to the size in the image's header
// (its ispe property), so a file of a few hundred bytes that announces a
// small picture can have it fill gigabytes for a minute. These sizes are
// read here from the file's own boxes first.
//
// The largest canvas that decoding any image item of the file may make:
// every image item's header size within the pixel limit; its sequence
// parameter sets, in its hvcC properties and in its own coded data, no
// larger than that size rounded up to the codec's block size; a grid's or
// an overlay's canvas no larger than that size. Nothing when an item
// breaks these rules or the boxes that say them cannot be read.
std::optional<PictureSize> largestHeifCanvas(ByteView file);
