#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/encoders/bitmap_rows.h"
#include "imaging/raster.h"

// The pixels an encoder reads: rows of blue, green and red bytes, with a
// fourth byte of straight alpha when the square keeps its transparency.
struct SquareRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint8_t* top = nullptr;  // the top row
    std::ptrdiff_t stride = 0;          // from a row to the one below it; negative when stored bottom first
    bool alpha = false;                 // four bytes a pixel, else three

    const std::uint8_t* row(std::int32_t y) const { return top + static_cast<std::ptrdiff_t>(y) * stride; }
    // The row that lies first in memory, where libraries that take a
    // signed stride want to be pointed.
    const std::uint8_t* lowest() const { return stride < 0 ? row(height - 1) : top; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(stride < 0 ? -stride : stride); }
};

// The opaque rows of a bitmap file image.
inline SquareRows squareRowsOf(const BitmapRows& bitmap) {
    return {bitmap.width, bitmap.height, bitmap.row(0), -static_cast<std::ptrdiff_t>(bitmap.rowLength), false};
}

// The rows of a raster whose fourth byte is straight alpha.
inline SquareRows squareRowsWithAlpha(const Raster& raster) {
    return {raster.width(), raster.height(), reinterpret_cast<const std::uint8_t*>(raster.row(0)),
            static_cast<std::ptrdiff_t>(raster.width()) * 4, true};
}
