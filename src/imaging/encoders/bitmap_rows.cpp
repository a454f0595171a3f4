/*
 * Accepts only one layout of bitmap file and describes its pixels in place: every header field is
 * read first and all are checked at once, then the pixel area's length must fit inside the file.
 * The returned rows point into file's bytes, so they stay valid only while those bytes do.
 */
#include "imaging/encoders/bitmap_rows.h"

#include "imaging/formats/byte_reader.h"
#include "imaging/limits.h"

namespace {

// The 14 bytes read before the info header plus its 40; pixels that start anywhere else are
// refused.
constexpr std::uint32_t pixelOffset = 54;
constexpr std::uint32_t infoHeaderSize = 40;

}  // namespace

std::optional<BitmapRows> bitmapRowsOf(ByteView file) {
    ByteReader reader(file);
    const std::uint8_t b = reader.u8();
    const std::uint8_t m = reader.u8();
    reader.skip(8);  // file size and the reserved words
    const std::uint32_t offset = reader.u32();
    const std::uint32_t headerSize = reader.u32();
    const std::int32_t width = reader.i32();
    const std::int32_t height = reader.i32();
    const std::uint16_t planes = reader.u16();
    const std::uint16_t bitsPerPixel = reader.u16();
    const std::uint32_t compression = reader.u32();
    if (!reader.ok() || b != 'B' || m != 'M' || offset != pixelOffset || headerSize != infoHeaderSize ||
        width <= 0 || height <= 0 || planes != 1 || bitsPerPixel != 24 || compression != 0) {
        return std::nullopt;
    }
    BitmapRows rows;
    rows.width = width;
    rows.height = height;
    // Three bytes a pixel, rounded up to four: width 5 gives 15 bytes, stored as 16.
    rows.rowLength = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    std::size_t pixelBytes = 0;
    std::size_t end = 0;
    if (!multiplySizes(rows.rowLength, static_cast<std::size_t>(height), pixelBytes) ||
        !addSizes(pixelOffset, pixelBytes, end) || end > file.size) {
        return std::nullopt;
    }
    rows.stored = file.data + pixelOffset;
    return rows;
}
