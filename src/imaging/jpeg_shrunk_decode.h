#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/picture_size.h"
#include "imaging/stretch.h"

// A region of a JPEG decoded at 1/denominator of its size, held whole as
// blue, green, red rows, top row first.
class ShrunkJpegRows : public RowSource {
public:
    ShrunkJpegRows(Bytes rows, std::size_t rowBytes, std::int32_t left, std::int32_t width, std::int32_t height)
        : rows_(std::move(rows)), rowBytes_(rowBytes), left_(left), width_(width), height_(height) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
    PixelRow rowInPlace(std::int32_t y) const override;

private:
    Bytes rows_;
    std::size_t rowBytes_;  // a decoded row, which may be wider than the region
    std::int32_t left_;     // where the region starts in a decoded row
    std::int32_t width_;
    std::int32_t height_;
};

// The region of the JPEG in input, given in the pixels of its full size
// (width x height, as its header says), decoded at 1/denominator (1, 2, 4
// or 8; 4 for 8 when the file's colour would smear, see JpegScanlines). Columns left and right of the region are decoded only as far as the
// file's blocks reach into it, and rows above and below it not at all. A
// side of n pixels comes out as n / denominator rounded to the nearest
// whole pixel: a block that the picture's edge cuts is kept when it holds
// at least half a shrunk pixel of the picture and dropped when less, so
// the region's proportions stay within half a shrunk pixel of the
// picture's. Nothing when the decoder refuses the data, its size is not
// the one given, or the memory cannot be had. With toSrgb, colours convert
// from the file's ICC profile as the shrunk rows come.
std::optional<ShrunkJpegRows> decodeShrunkJpeg(JpegInput input, std::int32_t width, std::int32_t height,
                                               const PictureRegion& region, int denominator, bool toSrgb = true);

// The memory that decodeShrunkJpeg takes for the same JPEG, read from its
// headers (every marker before the first scan): the rows it keeps and what
// the library holds while it decodes. Nothing when the decode would be
// refused.
std::optional<std::uint64_t> shrunkJpegBytes(ByteView headers, std::int32_t width, std::int32_t height,
                                             const PictureRegion& region, int denominator);
