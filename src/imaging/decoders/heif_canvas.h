#pragma once

#include <cstdint>
#include <optional>

#include "imaging/decoders/heif_items.h"
#include "imaging/formats/picture_size.h"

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
// when an item breaks these rules.
std::optional<PictureSize> largestHeifCanvas(const HeifItems& items);

// HEVC codes a picture in whole coding blocks of at most 64 luma samples a
// side, and AV1 in superblocks of up to 128, whose frames are coded at the
// picture's own size: a coded frame is at most the picture's size rounded
// up to a multiple of this. An encoder never needs more; a larger frame is
// a decoder's work and memory that the picture does not account for.
inline constexpr std::int64_t largestHeifCodingBlock = 64;
