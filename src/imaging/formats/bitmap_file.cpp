/*
 * Writes a raster as an uncompressed 24-bit bitmap file. encodeBitmapFile works out the padded row
 * length and the sizes, refusing any that overflow. writeHeaders fills the 14-byte file header and
 * the 40-byte info header. writeRow then writes each raster row, starting with the bottom one, and
 * pads it with zeros.
 */
#include "imaging/formats/bitmap_file.h"

#include <cstring>

#include "imaging/limits.h"
#include "imaging/formats/little_endian.h"

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t infoHeaderSize = 40;
constexpr std::size_t pixelOffset = fileHeaderSize + infoHeaderSize;

using little_endian::put16;
using little_endian::put32;

void writeHeaders(std::uint8_t* p, const Raster& raster, std::uint32_t imageSize) {
    std::memset(p, 0, pixelOffset);
    p[0] = 'B';
    p[1] = 'M';
    // The file size is both headers plus the pixel data.
    put32(p + 2, static_cast<std::uint32_t>(pixelOffset) + imageSize);
    put32(p + 10, pixelOffset);
    put32(p + 14, infoHeaderSize);
    put32(p + 18, static_cast<std::uint32_t>(raster.width()));
    // A positive height marks rows stored bottom first.
    put32(p + 22, static_cast<std::uint32_t>(raster.height()));
    put16(p + 26, 1);
    // One plane and 24 bits a pixel; compression and resolution stay zero from the memset.
    put16(p + 28, 24);
    put32(p + 34, imageSize);
}

void writeRow(const std::uint32_t* pixels, std::int32_t width, std::uint8_t* out, std::size_t rowLength) {
    std::uint8_t* end = out + rowLength;
    for (std::int32_t x = 0; x < width; ++x) {
        // A pixel's three low bytes are written lowest first, which is the file's blue, green, red
        // order; the top byte is dropped.
        const std::uint32_t p = pixels[x];
        *out++ = static_cast<std::uint8_t>(p);
        *out++ = static_cast<std::uint8_t>(p >> 8);
        *out++ = static_cast<std::uint8_t>(p >> 16);
    }
    while (out != end) *out++ = 0;
}

}  // namespace

Bytes encodeBitmapFile(const Raster& raster) {
    // Each row rounds 3 bytes a pixel up to a multiple of 4: a width of 5 gives 15 bytes, padded
    // to 16.
    const std::size_t rowLength = (3 * static_cast<std::size_t>(raster.width()) + 3) / 4 * 4;
    std::size_t imageSize = 0;
    std::size_t fileSize = 0;
    if (!multiplySizes(rowLength, static_cast<std::size_t>(raster.height()), imageSize) ||
        !addSizes(imageSize, pixelOffset, fileSize)) {
        return Bytes();
    }
    Bytes file = Bytes::tryOfSize(fileSize);
    if (file.empty()) return file;
    writeHeaders(file.data(), raster, static_cast<std::uint32_t>(imageSize));
    std::uint8_t* rows = file.data() + pixelOffset;
    for (std::int32_t y = raster.height() - 1; y >= 0; --y, rows += rowLength) {
        writeRow(raster.row(y), raster.width(), rows, rowLength);
    }
    return file;
}
