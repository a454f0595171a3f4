/*
 * Writes an icon file in two passes. First every image is encoded on its own, the 256 one as a PNG
 * and each smaller one as a 32-bit bitmap with an AND mask, and any failure gives no file. Then
 * one block is sized for the six-byte header, one 16-byte directory entry for each image, and the
 * encoded images, which follow the entries in the given order at offsets counted as they are
 * copied.
 */
#include "imaging/encoders/icon_file.h"

#include <cstring>

#include "imaging/encoders/encoders.h"
#include "imaging/formats/little_endian.h"

namespace {

using little_endian::put16;
using little_endian::put32;

constexpr std::int32_t standardEdges[] = {16, 24, 32, 48, 64, 128, 256};
constexpr std::size_t directoryHeaderLength = 6;
constexpr std::size_t directoryEntryLength = 16;
constexpr std::size_t infoHeaderLength = 40;
constexpr std::uint16_t iconType = 1;

// One bit a pixel, with rows padded to four bytes: edge 24 needs 4 bytes a row, edge 48 needs 8.
std::size_t maskRowLength(std::int32_t edge) { return (static_cast<std::size_t>(edge) + 31) / 32 * 4; }

// The header, the colour rows (blue, green, red, alpha) and the AND mask
// rows, both bottom row first; the header's height counts both bitmaps.
std::size_t bitmapImageLength(std::int32_t edge) {
    const auto side = static_cast<std::size_t>(edge);
    // Edge 16: 40 header bytes + 1024 colour bytes + 64 mask bytes = 1128.
    return infoHeaderLength + side * side * 4 + maskRowLength(edge) * side;
}

void writeBitmapImage(const Raster& image, std::uint8_t* out) {
    const std::int32_t edge = image.width();
    // Zeroing leaves every mask bit clear (drawn) and every header field not set below at zero,
    // compression among them.
    std::memset(out, 0, bitmapImageLength(edge));
    put32(out, infoHeaderLength);
    put32(out + 4, static_cast<std::uint32_t>(edge));
    put32(out + 8, static_cast<std::uint32_t>(2 * edge));
    put16(out + 12, 1);
    put16(out + 14, 32);
    put32(out + 20, static_cast<std::uint32_t>(bitmapImageLength(edge) - infoHeaderLength));
    std::uint8_t* colour = out + infoHeaderLength;
    std::uint8_t* mask = colour + static_cast<std::size_t>(edge) * edge * 4;
    // Rows go out from the bottom up, as the format stores them; each pixel is written in
    // little-endian byte order, and its top byte is taken as alpha.
    for (std::int32_t y = edge - 1; y >= 0; --y) {
        const std::uint32_t* row = image.row(y);
        for (std::int32_t x = 0; x < edge; ++x, colour += 4) {
            put32(colour, row[x]);
            // A fully transparent pixel sets its mask bit, with the leftmost pixel in the highest
            // bit: x 9 sets 0x40 in the row's second byte.
            if ((row[x] >> 24) == 0) mask[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        mask += maskRowLength(edge);
    }
}

// Each image as it is stored in the file.
bool encodeImages(const std::vector<Raster>& images, std::vector<Bytes>& stored) {
    for (const Raster& image : images) {
        // One bad image rejects them all; stored may then hold the earlier ones, which the caller
        // drops.
        if (image.width() != image.height() || image.width() > largestIconEdge) return false;
        Bytes bytes;
        if (image.width() == largestIconEdge) {
            bytes = encodePng(squareRowsWithAlpha(image));
        } else {
            bytes = Bytes::tryOfSize(bitmapImageLength(image.width()));
            if (!bytes.empty()) writeBitmapImage(image, bytes.data());
        }
        if (bytes.empty()) return false;
        stored.push_back(std::move(bytes));
    }
    return true;
}

void writeDirectoryEntry(std::uint8_t* out, std::int32_t edge, std::size_t length, std::size_t offset) {
    const auto side = static_cast<std::uint8_t>(edge == largestIconEdge ? 0 : edge);  // 0 stands for 256
    out[0] = side;
    out[1] = side;
    out[2] = 0;  // no palette
    out[3] = 0;
    put16(out + 4, 1);   // planes
    put16(out + 6, 32);  // bits a pixel
    put32(out + 8, static_cast<std::uint32_t>(length));
    put32(out + 12, static_cast<std::uint32_t>(offset));
}

}  // namespace

// Edge 100 gives 16, 24, 32, 48 and 64; edge 10 gives 10 alone; zero or less gives none.
std::vector<std::int32_t> iconEdges(std::int32_t edge) {
    if (edge <= 0) return {};
    if (edge < standardEdges[0]) return {edge};
    std::vector<std::int32_t> edges;
    for (const std::int32_t standard : standardEdges) {
        if (standard <= edge) edges.push_back(standard);
    }
    return edges;
}

// Every image is at most 256 x 256, so no length or offset can overflow:
// seven of them take well under a megabyte.
Bytes encodeIconFile(const std::vector<Raster>& images) {
    std::vector<Bytes> stored;
    // At most seven images, as many as there are standard edges.
    if (images.empty() || images.size() > std::size(standardEdges) || !encodeImages(images, stored)) return Bytes();
    std::size_t total = directoryHeaderLength + directoryEntryLength * images.size();
    for (const Bytes& image : stored) total += image.size();
    Bytes file = Bytes::tryOfSize(total);
    if (file.empty()) return file;
    std::uint8_t* out = file.data();
    put16(out, 0);
    put16(out + 2, iconType);
    put16(out + 4, static_cast<std::uint32_t>(images.size()));
    // Images start after all the entries: with three images the first starts at 6 + 48 = 54.
    std::size_t offset = directoryHeaderLength + directoryEntryLength * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        writeDirectoryEntry(out + directoryHeaderLength + directoryEntryLength * i, images[i].width(),
                            stored[i].size(), offset);
        std::memcpy(out + offset, stored[i].data(), stored[i].size());
        offset += stored[i].size();
    }
    return file;
}
