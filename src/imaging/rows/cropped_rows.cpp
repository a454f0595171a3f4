/*
 * Offsets every row request by the rectangle's left and top, so that a square cut from the middle
 * of a picture reads as a picture of its own.
 */
#include "imaging/rows/cropped_rows.h"

#include <algorithm>
#include <cstddef>

void CroppedRows::fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const {
    source().fetchRow(y + top_, x + left_, count, out);
}

PixelRow CroppedRows::rowInPlace(std::int32_t y) const {
    PixelRow row = source().rowInPlace(y + top_);
    // A null row means the source has no row in place; otherwise the start moves right by left_
    // pixels.
    if (row.bytes != nullptr) row.bytes += static_cast<std::size_t>(left_) * row.bytesPerPixel;
    return row;
}

CroppedRows centredSquareOf(const RowSource& rows) {
    const std::int32_t side = std::min(rows.width(), rows.height());
    // For 301 x 200 the side is 200, left 50 and top 0, so the odd column falls on the right.
    return CroppedRows(rows, (rows.width() - side) / 2, (rows.height() - side) / 2, side, side);
}
