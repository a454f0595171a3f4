/*
 * Copies any row source into one block of three-byte blue, green, red pixels, top row first, and
 * serves rows back from that block. copyOf fetches each row into a 32-bit buffer and packs it. The
 * copy is split into pieces of 64 rows that runPieces may run on several threads, unless the
 * source needs its rows in order; then a single piece reads top to bottom. fetchRow and rowInPlace
 * then read the packed block where it lies.
 */
#include "imaging/rows/packed_rows.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "imaging/pixel_layout.h"
#include "imaging/raster.h"
#include "imaging/rows/worker_pool.h"

namespace {

// Rows a piece of the copy: large enough to be worth a thread's while.
constexpr std::int32_t rowsPerPiece = 64;

// Keeps the low three bytes of each pixel, lowest first, and drops the top byte.
void packRow(const std::uint32_t* pixels, std::int32_t count, std::uint8_t* out) {
    for (std::int32_t x = 0; x < count; ++x, out += bgrBytesPerPixel) {
        out[0] = static_cast<std::uint8_t>(pixels[x]);
        out[1] = static_cast<std::uint8_t>(pixels[x] >> 8);
        out[2] = static_cast<std::uint8_t>(pixels[x] >> 16);
    }
}

}  // namespace

std::optional<PackedRows> PackedRows::copyOf(const RowSource& source) {
    const std::int32_t width = source.width();
    const std::int32_t height = source.height();
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t rowBytes = bgrBytesPerPixel * static_cast<std::size_t>(width);
    // Refuses a size whose product would overflow size_t before anything is allocated.
    if (static_cast<std::size_t>(height) > SIZE_MAX / rowBytes) return std::nullopt;
    Bytes pixels = Bytes::tryOfSize(rowBytes * static_cast<std::size_t>(height));
    if (pixels.empty()) return std::nullopt;

    const std::size_t pieces = source.needsRowsInOrder() ? 1 : (height + rowsPerPiece - 1) / rowsPerPiece;
    std::uint8_t* const out = pixels.data();
    runPieces(pieces, [&](std::size_t piece) {
        // Each piece has its own row buffer, so pieces can run on different threads at once.
        std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
        // Splits the rows evenly by integer division: a height of 130 gives 3 pieces, with rows
        // [0, 43), [43, 86) and [86, 130).
        const std::int32_t first = static_cast<std::int32_t>(piece * height / pieces);
        const std::int32_t end = static_cast<std::int32_t>((piece + 1) * height / pieces);
        for (std::int32_t y = first; y < end; ++y) {
            source.fetchRow(y, 0, width, row.data());
            packRow(row.data(), width, out + static_cast<std::size_t>(y) * rowBytes);
        }
    });
    return PackedRows(width, height, std::move(pixels));
}

void PackedRows::fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const {
    const std::uint8_t* p = rowInPlace(y).bytes + bgrBytesPerPixel * static_cast<std::size_t>(x);
    for (std::int32_t i = 0; i < count; ++i, p += bgrBytesPerPixel) out[i] = pixelFromBgr(p[0], p[1], p[2]);
}

PixelRow PackedRows::rowInPlace(std::int32_t y) const {
    const std::size_t rowBytes = bgrBytesPerPixel * static_cast<std::size_t>(width_);
    return {pixels_.data() + static_cast<std::size_t>(y) * rowBytes, static_cast<int>(bgrBytesPerPixel)};
}
