#include "imaging/picture_size.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "imaging/byte_reader.h"
#include "imaging/decoders/decoders.h"
#include "imaging/decoders/gif_structure.h"
#include "imaging/picture.h"
#include "imaging/picture_metadata.h"

namespace {

std::uint32_t bigEndian16(ByteReader& reader) {
    const std::uint32_t high = reader.u8();
    return high << 8 | reader.u8();
}

std::uint32_t bigEndian32(ByteReader& reader) {
    const std::uint32_t high = bigEndian16(reader);
    return high << 16 | bigEndian16(reader);
}

std::optional<PictureSize> sizeIfRead(const ByteReader& reader, std::int64_t width, std::int64_t height) {
    if (!reader.ok()) return std::nullopt;
    return PictureSize{width, height};
}

std::optional<PictureSize> bmpSize(ByteView data) {
    ByteReader reader(data);
    reader.seek(18);
    const std::int64_t width = reader.i32();
    const std::int64_t height = reader.i32();
    return sizeIfRead(reader, std::llabs(width), std::llabs(height));
}

// The header chunk always comes first, right after the signature.
std::optional<PictureSize> pngSize(ByteView data) {
    ByteReader reader(data);
    reader.seek(16);
    const std::int64_t width = bigEndian32(reader);
    const std::int64_t height = bigEndian32(reader);
    return sizeIfRead(reader, width, height);
}

// Start-of-frame markers: 0xC0 to 0xCF, except the Huffman table (0xC4),
// the reserved extension (0xC8) and the arithmetic conditioning (0xCC).
bool isStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: restarts, start of image, TEM.
bool hasNoLength(std::uint8_t marker) { return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01; }

// Walks the marker segments up to the frame header.
std::optional<PictureSize> jpegSize(ByteView data) {
    ByteReader reader(data);
    reader.seek(2);
    while (reader.ok()) {
        if (reader.u8() != 0xFF) return std::nullopt;
        std::uint8_t marker = reader.u8();
        while (marker == 0xFF && reader.ok()) marker = reader.u8();  // fill bytes
        if (hasNoLength(marker)) continue;
        const std::uint32_t length = bigEndian16(reader);
        if (length < 2) return std::nullopt;
        if (isStartOfFrame(marker)) {
            reader.skip(1);  // sample precision
            const std::int64_t height = bigEndian16(reader);
            const std::int64_t width = bigEndian16(reader);
            return sizeIfRead(reader, width, height);
        }
        reader.skip(length - 2);
    }
    return std::nullopt;
}

std::optional<PictureSize> gifSize(ByteView data) {
    ByteReader reader(data);
    const std::optional<gif::Screen> screen = gif::readScreen(data, reader);
    if (!screen) return std::nullopt;
    for (;;) {
        const std::uint8_t introducer = reader.u8();
        if (!reader.ok()) return std::nullopt;
        if (introducer == gif::imageSeparator) break;
        if (introducer != gif::extensionIntroducer) return std::nullopt;
        const std::optional<std::size_t> headerSize = gif::extensionHeaderSize(reader.u8());
        if (!headerSize) return std::nullopt;
        reader.skip(*headerSize);
        if (!gif::skipSubBlocks(reader)) return std::nullopt;
    }
    const std::optional<gif::ImageDescriptor> image = gif::readImageDescriptor(reader);
    if (!image) return std::nullopt;
    return PictureSize{std::max(screen->width, image->width), std::max(screen->height, image->height)};
}

std::optional<PictureSize> pcxSize(ByteView data) {
    ByteReader reader(data);
    reader.seek(4);
    const std::int64_t xMin = reader.i16();
    const std::int64_t yMin = reader.i16();
    const std::int64_t xMax = reader.i16();
    const std::int64_t yMax = reader.i16();
    return sizeIfRead(reader, std::llabs(xMax - xMin) + 1, std::llabs(yMax - yMin) + 1);
}

// An icon image is a PNG file or a bitmap header whose height covers the
// colours and the mask.
std::optional<PictureSize> iconImageSize(ByteView data, std::uint32_t offset) {
    ByteReader reader(data);
    reader.seek(offset);
    const ByteView start = reader.bytes(8);
    if (!reader.ok()) return std::nullopt;
    if (detectPictureKind(start) == PictureKind::Png) return pngSize({data.data + offset, data.size - offset});
    reader.seek(offset + 4);
    const std::int64_t width = reader.i32();
    const std::int64_t height = reader.i32();
    return sizeIfRead(reader, std::llabs(width), std::llabs(height) / 2);
}

std::optional<PictureSize> iconFileSize(ByteView data) {
    ByteReader reader(data);
    reader.seek(4);
    const std::uint16_t count = reader.u16();
    PictureSize largest;
    for (std::uint16_t i = 0; i < count && reader.ok(); ++i) {
        reader.seek(6 + std::size_t(16) * i + 12);
        const std::uint32_t offset = reader.u32();
        if (!reader.ok()) break;
        if (const std::optional<PictureSize> size = iconImageSize(data, offset)) {
            largest.width = std::max(largest.width, size->width);
            largest.height = std::max(largest.height, size->height);
        }
    }
    if (largest.width == 0 || largest.height == 0) return std::nullopt;
    return largest;
}

// The size the headers give for the pixels as stored.
std::optional<PictureSize> storedPictureSize(ByteView data) {
    switch (detectPictureKind(data)) {
    case PictureKind::Bmp: return bmpSize(data);
    case PictureKind::Png: return pngSize(data);
    case PictureKind::Jpeg: return jpegSize(data);
    case PictureKind::Gif: return gifSize(data);
    case PictureKind::Pcx8:
    case PictureKind::Pcx1: return pcxSize(data);
    case PictureKind::Icon:
    case PictureKind::Cursor: return iconFileSize(data);
    case PictureKind::WebP: return readWebPSize(data);
    case PictureKind::Tiff: return readTiffSize(data);
    case PictureKind::Heif: return readHeifSize(data);
    case PictureKind::None: break;
    }
    return std::nullopt;
}

}  // namespace

// The size the picture has once turned upright, as every decode gives it.
std::optional<PictureSize> readPictureSize(ByteView data) {
    std::optional<PictureSize> size = storedPictureSize(data);
    if (size && swapsSides(storedOrientation(data))) std::swap(size->width, size->height);
    return size;
}
