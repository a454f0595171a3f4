#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/rows/jpeg_row_source.h"
#include "imaging/formats/picture_size.h"
#include "imaging/draw/stretch.h"

// The region of the JPEG in input, given in the pixels of its full size
// (width x height, as its header says), to be decoded at 1/denominator (1,
// 2, 4 or 8; 4 for 8 when the file's colour would smear, see
// JpegScanlines). Columns left and right of the region are decoded only as
// far as the file's blocks reach into it, and rows above and below it not
// at all. A side of n pixels comes out as n / denominator rounded to the
// nearest whole pixel: a block that the picture's edge cuts is kept when
// it holds at least half a shrunk pixel of the picture and dropped when
// less, so the region's proportions stay within half a shrunk pixel of the
// picture's. The rows are decoded ahead on a thread of their own as a
// stretch reads them, top to bottom, and only a few are held; finish tells
// whether the whole decode went well. Nothing when the decoder refuses the
// data, its size is not the one given, or the memory or the thread cannot
// be had. With toSrgb, colours convert from the file's ICC profile as the
// shrunk rows come.
std::unique_ptr<JpegRowSource> decodeShrunkJpeg(JpegInput input, std::int32_t width, std::int32_t height,
                                                 const PictureRegion& region, int denominator, bool toSrgb = true);
// The same from a stream whose header is read (a JPEG's opening), its
// colours set as they are to convert.
std::unique_ptr<JpegRowSource> decodeShrunkJpeg(std::unique_ptr<JpegScanlines> stream, std::int32_t width,
                                                 std::int32_t height, const PictureRegion& region, int denominator);

// The memory that decodeShrunkJpeg takes for the same JPEG, read from its
// headers (every marker before the first scan): the rows it keeps and what
// the library holds while it decodes. Nothing when the decode would be
// refused.
std::optional<std::uint64_t> shrunkJpegBytes(ByteView headers, std::int32_t width, std::int32_t height,
                                             const PictureRegion& region, int denominator);
// The same from a stream whose header is read, which it sets to the
// reduction: the same stream then decodes the region, without reading the
// header again.
std::optional<std::uint64_t> shrunkJpegBytes(JpegScanlines& stream, std::int32_t width, std::int32_t height,
                                             const PictureRegion& region, int denominator);
