#pragma once

#include <optional>

#include "app/byte_view.h"
#include "imaging/picture_size.h"

// libheif 1.15 sizes a grid's or an overlay's canvas by its descriptor, and
// does not hold it to the size in the image's header (its ispe property),
// so a file of a few hundred bytes that announces a small picture could
// have it fill gigabytes for a minute. The canvases are read here from the
// file's own boxes first. The frames the codecs make are held where they
// are allocated, by the program's own decoders (heif_frame_limit.h), to
// the size returned here.
//
// The largest canvas that decoding any image item of the file may make,
// as wide as the widest and as tall as the tallest: every image item's
// header size within the pixel limit, rounded up to the codecs' largest
// block; a grid's or an overlay's canvas, in the one
// extent of its data, no larger than its header size; the NAL units of an
// HEVC item behind 4-byte lengths, the only ones libheif reads. Nothing
// when an item breaks these rules or the boxes that say them cannot be
// read (heif_items.h).
std::optional<PictureSize> largestHeifCanvas(ByteView file);
