#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/byte_view.h"

// The pixels of a 24-bit bitmap file image, where the encoders read a
// square: rows of blue, green and red bytes, each row padded to a multiple
// of four bytes, stored bottom row first.
struct BitmapRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t rowLength = 0;  // in bytes, padding included
    const std::uint8_t* stored = nullptr;  // the first stored row: the bottom one

    // Row y, counted from the top.
    const std::uint8_t* row(std::int32_t y) const {
        return stored + static_cast<std::size_t>(height - 1 - y) * rowLength;
    }
};

// The rows of a file image laid out as encodeBitmapFile writes one;
// nothing for bytes that are no such image (empty, cut short, another
// depth, compression or header).
std::optional<BitmapRows> bitmapRowsOf(ByteView file);
