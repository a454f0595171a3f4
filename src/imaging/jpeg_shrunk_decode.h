#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/picture_size.h"
#include "imaging/stretch.h"

// A region of a JPEG decoded at 1/denominator of its size, as blue, green,
// red rows made as they are asked for, top to bottom: only the row asked
// for last is held, so the picture never is, and a stretch takes each row
// while it is still in the cache.
class ShrunkJpegRows : public RowSource {
public:
    ShrunkJpegRows(std::unique_ptr<JpegScanlines> stream, Bytes row, std::int32_t left, std::int32_t width,
                   std::int32_t height)
        : stream_(std::move(stream)), row_(std::move(row)), left_(left), width_(width), height_(height) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    // Rows are asked for in order; one asked for again is the one held.
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
    PixelRow rowInPlace(std::int32_t y) const override;
    bool needsRowsInOrder() const override { return true; }

    // Passes over the rest of the picture, so that a fault anywhere in the
    // data fails the decode; false when any row could not be decoded (its
    // pixels were then left as they were).
    bool finish();

private:
    void decodeUpTo(std::int32_t y) const;

    // The rows are made as they are asked for, so the stream and the row
    // change under the const reads of a row source.
    mutable std::unique_ptr<JpegScanlines> stream_;
    mutable Bytes row_;             // a decoded row, which may be wider than the region
    mutable std::int32_t rowY_ = -1;  // the region's row that row_ holds
    mutable bool failed_ = false;
    std::int32_t left_;  // where the region starts in a decoded row
    std::int32_t width_;
    std::int32_t height_;
};

// The region of the JPEG in input, given in the pixels of its full size
// (width x height, as its header says), to be decoded at 1/denominator (1,
// 2, 4 or 8; 4 for 8 when the file's colour would smear, see
// JpegScanlines). Columns left and right of the region are decoded only as
// far as the file's blocks reach into it, and rows above and below it not
// at all. A side of n pixels comes out as n / denominator rounded to the
// nearest whole pixel: a block that the picture's edge cuts is kept when
// it holds at least half a shrunk pixel of the picture and dropped when
// less, so the region's proportions stay within half a shrunk pixel of the
// picture's. Nothing when the decoder refuses the data, its size is not
// the one given, or the memory cannot be had. With toSrgb, colours convert
// from the file's ICC profile as the shrunk rows come.
std::unique_ptr<ShrunkJpegRows> decodeShrunkJpeg(JpegInput input, std::int32_t width, std::int32_t height,
                                                 const PictureRegion& region, int denominator, bool toSrgb = true);

// The memory that decodeShrunkJpeg takes for the same JPEG, read from its
// headers (every marker before the first scan): the row it keeps and what
// the library holds while it decodes. Nothing when the decode would be
// refused.
std::optional<std::uint64_t> shrunkJpegBytes(ByteView headers, std::int32_t width, std::int32_t height,
                                             const PictureRegion& region, int denominator);
