/*
 * Inserts one chunk into a PNG file held in memory. The chunk headers are walked from just past
 * the eight-byte signature, which is skipped unread, to the first IDAT. A new file is then built
 * from the bytes before it, the new chunk with its CRC, and the rest of the file moved up by the
 * chunk's length.
 */
#include "imaging/encoders/png_chunks.h"

#include <cstring>
#include <optional>

#include <zlib.h>

#include "imaging/formats/byte_reader.h"
#include "imaging/limits.h"

namespace {

constexpr std::size_t signatureLength = 8;
constexpr std::size_t lengthAndType = 8;
constexpr std::size_t crcLength = 4;
// The largest length a PNG chunk may declare; capping data there also keeps the 32-bit length
// written in writeChunk whole.
constexpr std::uint32_t maxChunkData = 0x7FFFFFFF;

void putBigEndian32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

// Where the first IDAT chunk starts; nothing when no whole chunk before it
// leads there.
std::optional<std::size_t> firstPixelChunk(ByteView png) {
    ByteReader reader(png);
    reader.seek(signatureLength);
    while (reader.ok() && !reader.atEnd()) {
        const std::size_t start = reader.position();
        const std::uint32_t length = reader.u32BigEndian();
        const ByteView type = reader.bytes(4);
        if (!reader.ok()) return std::nullopt;
        // The offset of the IDAT chunk's length field, so the new chunk goes in front of its whole
        // header.
        if (std::memcmp(type.data, "IDAT", 4) == 0) return start;
        // Widened first, so adding the CRC length cannot wrap a 32-bit length.
        reader.skip(std::size_t(length) + crcLength);
    }
    return std::nullopt;
}

// Writes the chunk at out: length, type, data and the CRC of type and data.
void writeChunk(std::uint8_t* out, const char* type, ByteView data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size));
    std::memcpy(out + 4, type, 4);
    if (data.size != 0) std::memcpy(out + lengthAndType, data.data, data.size);
    // The CRC covers the type and the data but not the length, starting from zlib's initial value.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out + 4, static_cast<uInt>(4 + data.size));
    putBigEndian32(out + lengthAndType + data.size, static_cast<std::uint32_t>(crc));
}

}  // namespace

Bytes withChunkBeforePixels(ByteView png, const char (&type)[5], ByteView data) {
    if (data.size > maxChunkData) return Bytes();
    const std::optional<std::size_t> at = firstPixelChunk(png);
    std::size_t chunkLength = 0;
    std::size_t total = 0;
    if (!at || !addSizes(data.size, lengthAndType + crcLength, chunkLength) ||
        !addSizes(png.size, chunkLength, total)) {
        return Bytes();
    }
    Bytes file = Bytes::tryOfSize(total);
    if (file.empty()) return file;
    std::memcpy(file.data(), png.data, *at);
    writeChunk(file.data() + *at, type, data);
    std::memcpy(file.data() + *at + chunkLength, png.data + *at, png.size - *at);
    return file;
}
