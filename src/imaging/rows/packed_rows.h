#pragma once

#include <cstdint>
#include <optional>

#include "app/bytes.h"
#include "imaging/draw/stretch.h"

// Opaque rows held as blue, green, red, three bytes a pixel, top row first:
// a copy of another row source that a stretch reads where it lies, made
// once for rows that cost work to fetch.
class PackedRows : public RowSource {
public:
    // Every row of source, fetched once; nothing when the memory cannot be had.
    static std::optional<PackedRows> copyOf(const RowSource& source);

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
    PixelRow rowInPlace(std::int32_t y) const override;

private:
    PackedRows(std::int32_t width, std::int32_t height, Bytes pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    std::int32_t width_;
    std::int32_t height_;
    Bytes pixels_;
};
