/*
 * Adds an EXIF chunk to the end of a WebP file that libwebp made. chunksOf checks the RIFF header
 * and yields the chunks that follow it. withExifChunk sizes the new file and copies the RIFF
 * header with the new size. It then either inserts a VP8X chunk built by writeVp8x, when the file
 * is in the simple layout, or sets the EXIF flag in the VP8X chunk already there. Finally it
 * copies the old chunks and appends the EXIF chunk, padded to an even length.
 */
#include "imaging/encoders/webp_chunks.h"

#include <cstring>

#include "imaging/formats/byte_reader.h"
#include "imaging/limits.h"
#include "imaging/formats/little_endian.h"

namespace {

using little_endian::put32;

constexpr std::size_t riffHeaderLength = 12;  // "RIFF", the size, "WEBP"
constexpr std::size_t chunkHeaderLength = 8;  // the FourCC and the payload's size
constexpr std::size_t vp8xPayloadLength = 10;
constexpr std::uint8_t exifFlag = 0x08;
constexpr std::uint8_t alphaFlag = 0x10;
// The largest RIFF size field written; withExifChunk refuses any file whose total size minus the
// 8-byte RIFF header exceeds it.
constexpr std::size_t maxRiffSize = 0xFFFFFFFE;

bool isFourCc(const std::uint8_t* p, const char* fourCc) { return std::memcmp(p, fourCc, 4) == 0; }

void put24(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
}

// The whole VP8X chunk for a picture of width x height.
void writeVp8x(std::uint8_t* out, std::int32_t width, std::int32_t height, bool alpha) {
    std::memcpy(out, "VP8X", 4);
    put32(out + 4, vp8xPayloadLength);
    std::memset(out + chunkHeaderLength, 0, vp8xPayloadLength);
    // The first payload byte holds the flags: EXIF always, alpha only when the picture has it; the
    // rest of the payload stays zero from the memset.
    out[chunkHeaderLength] = static_cast<std::uint8_t>(exifFlag | (alpha ? alphaFlag : 0));
    // The canvas sides are stored minus one in 24 bits each, so a picture 640 wide is written as
    // 639.
    put24(out + chunkHeaderLength + 4, static_cast<std::uint32_t>(width - 1));
    put24(out + chunkHeaderLength + 7, static_cast<std::uint32_t>(height - 1));
}

// The file's chunks after the RIFF header, when the header is sound and
// its size the file's own.
bool chunksOf(ByteView webp, ByteView& chunks) {
    ByteReader reader(webp);
    const ByteView riff = reader.bytes(4);
    const std::uint32_t size = reader.u32();
    const ByteView form = reader.bytes(4);
    // The RIFF size counts every byte after its first 8, so it plus 8 must equal the file's size.
    // At least one chunk header must follow, so that the first FourCC read by withExifChunk lies
    // within the file.
    if (!reader.ok() || !isFourCc(riff.data, "RIFF") || !isFourCc(form.data, "WEBP") ||
        std::size_t(size) + 8 != webp.size || webp.size < riffHeaderLength + chunkHeaderLength) {
        return false;
    }
    chunks = {webp.data + riffHeaderLength, webp.size - riffHeaderLength};
    return true;
}

}  // namespace

Bytes withExifChunk(ByteView webp, ByteView exif, std::int32_t width, std::int32_t height, bool alpha) {
    ByteView chunks;
    if (!chunksOf(webp, chunks) || width <= 0 || height <= 0) return Bytes();
    const bool extended = isFourCc(chunks.data, "VP8X");
    // An existing VP8X chunk must be whole before its flags byte is changed.
    if (extended && chunks.size < chunkHeaderLength + vp8xPayloadLength) return Bytes();
    const std::size_t header = extended ? 0 : chunkHeaderLength + vp8xPayloadLength;
    // RIFF chunks have even lengths, so an odd EXIF block gets one zero byte after it.
    const std::size_t padding = exif.size % 2;
    std::size_t total = 0;
    // Example: a 1000-byte simple file and a 101-byte EXIF block give 1000 + 18 (VP8X) + 8 + 1 +
    // 101 = 1128 bytes, with a RIFF size of 1120.
    if (!addSizes(webp.size, header + chunkHeaderLength + padding, total) || !addSizes(total, exif.size, total) ||
        total - 8 > maxRiffSize) {
        return Bytes();
    }
    Bytes file = Bytes::tryOfSize(total);
    if (file.empty()) return file;
    std::uint8_t* out = file.data();
    std::memcpy(out, webp.data, riffHeaderLength);
    put32(out + 4, static_cast<std::uint32_t>(total - 8));
    out += riffHeaderLength;
    if (!extended) writeVp8x(out, width, height, alpha);
    out += header;
    std::memcpy(out, chunks.data, chunks.size);
    // The copied VP8X chunk's flags byte sits just after its 8-byte header.
    if (extended) out[chunkHeaderLength] |= exifFlag;
    out += chunks.size;
    std::memcpy(out, "EXIF", 4);
    put32(out + 4, static_cast<std::uint32_t>(exif.size));
    if (exif.size != 0) std::memcpy(out + chunkHeaderLength, exif.data, exif.size);
    if (padding != 0) out[chunkHeaderLength + exif.size] = 0;
    return file;
}
