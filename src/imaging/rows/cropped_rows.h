#pragma once

#include <cstdint>

#include "imaging/rows/row_adaptor.h"

// A rectangle of a row source as a row source of its own.
class CroppedRows : public RowAdaptor {
public:
    // The rectangle lies within the source.
    CroppedRows(const RowSource& source, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height)
        : RowAdaptor(source), left_(left), top_(top), width_(width), height_(height) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
    PixelRow rowInPlace(std::int32_t y) const override;

private:
    std::int32_t left_;
    std::int32_t top_;
    std::int32_t width_;
    std::int32_t height_;
};

// The centred largest square of rows.
CroppedRows centredSquareOf(const RowSource& rows);
