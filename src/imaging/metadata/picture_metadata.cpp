#include "imaging/metadata/picture_metadata.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <zlib.h>

#include "imaging/formats/byte_reader.h"
#include "imaging/decoders/decoders.h"
#include "imaging/metadata/exif.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_formats.h"
#include "platform/memory.h"

namespace {

// ------------------------------------------------------------------ JPEG

constexpr std::uint8_t app1Marker = 0xE1;
constexpr std::uint8_t app2Marker = 0xE2;
constexpr std::uint8_t startOfScan = 0xDA;
constexpr std::uint8_t endOfImage = 0xD9;

// Markers that stand alone, without a length: restarts, start of image, TEM.
bool hasNoLength(std::uint8_t marker) { return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01; }

// Calls visit(marker, payload) for each marker segment before the first
// scan, where every metadata segment stands; stops early when visit says so.
// True when the walk came to the first scan's marker.
template <typename Visit>
bool walkJpegSegments(ByteView file, Visit visit) {
    ByteReader reader(file);
    reader.seek(2);
    while (reader.ok()) {
        if (reader.u8() != 0xFF) return false;
        std::uint8_t marker = reader.u8();
        while (marker == 0xFF && reader.ok()) marker = reader.u8();  // fill bytes
        if (!reader.ok() || marker == endOfImage) return false;
        if (marker == startOfScan) return true;
        if (hasNoLength(marker)) continue;
        const std::uint16_t length = reader.u16BigEndian();
        if (length < 2) return false;
        const ByteView payload = reader.bytes(length - 2u);
        if (!reader.ok() || !visit(marker, payload)) return false;
    }
    return false;
}

}  // namespace

ByteView jpegExif(ByteView file) {
    ByteView exif;
    walkJpegSegments(file, [&](std::uint8_t marker, ByteView payload) {
        if (marker == app1Marker) exif = exifOfJpegSegment(payload);
        return exif.size == 0;
    });
    return exif;
}

namespace {

// An APP2 segment of the profile: "ICC_PROFILE\0", its number from 1, the
// count of segments, then its piece.
constexpr std::size_t iccMarkLength = 12;

Bytes joinProfilePieces(const std::array<ByteView, 256>& pieces, unsigned count) {
    std::size_t total = 0;
    for (unsigned i = 1; i <= count; ++i) {
        if (pieces[i].data == nullptr) return {};
        total += pieces[i].size;
    }
    if (total == 0 || total > maxProfileBytes) return {};
    Bytes profile = Bytes::tryOfSize(total);
    if (profile.empty()) return {};
    std::size_t at = 0;
    for (unsigned i = 1; i <= count; ++i) {
        std::memcpy(profile.data() + at, pieces[i].data, pieces[i].size);
        at += pieces[i].size;
    }
    return profile;
}

}  // namespace

// The pieces must be numbered 1 to one count that all of them give, each
// once; anything else is no profile.
Bytes jpegProfile(ByteView file) {
    std::array<ByteView, 256> pieces{};
    unsigned count = 0;
    bool consistent = true;
    walkJpegSegments(file, [&](std::uint8_t marker, ByteView payload) {
        if (marker != app2Marker || payload.size < iccMarkLength + 2 ||
            std::memcmp(payload.data, "ICC_PROFILE\0", iccMarkLength) != 0) {
            return true;
        }
        const unsigned number = payload.data[iccMarkLength];
        const unsigned total = payload.data[iccMarkLength + 1];
        if (count == 0) count = total;
        if (number == 0 || total != count || number > count || pieces[number].data != nullptr) {
            consistent = false;
            return false;
        }
        pieces[number] = {payload.data + iccMarkLength + 2, payload.size - iccMarkLength - 2};
        return true;
    });
    if (!consistent || count == 0) return {};
    return joinProfilePieces(pieces, count);
}

namespace {

// ------------------------------------------------------------------ PNG

constexpr std::size_t pngSignatureLength = 8;
constexpr std::size_t crcLength = 4;

struct PngChunk {
    std::array<char, 4> type{};
    ByteView data;
};

// Calls visit(chunk) for each whole chunk; stops at IEND, at the first
// chunk that does not fit the data, or when visit says so.
template <typename Visit>
void walkPngChunks(ByteView file, Visit visit) {
    ByteReader reader(file);
    reader.seek(pngSignatureLength);
    while (reader.ok() && !reader.atEnd()) {
        const std::uint32_t length = reader.u32BigEndian();
        const ByteView type = reader.bytes(4);
        const ByteView data = reader.bytes(length);
        reader.skip(crcLength);
        if (!reader.ok()) return;
        PngChunk chunk;
        std::memcpy(chunk.type.data(), type.data, 4);
        chunk.data = data;
        if (std::memcmp(type.data, "IEND", 4) == 0 || !visit(chunk)) return;
    }
}

bool isChunk(const PngChunk& chunk, const char* type) { return std::memcmp(chunk.type.data(), type, 4) == 0; }

}  // namespace

ByteView pngExif(ByteView file) {
    ByteView exif;
    walkPngChunks(file, [&](const PngChunk& chunk) {
        if (isChunk(chunk, "eXIf")) exif = chunk.data;
        return exif.size == 0;
    });
    return exif;
}

namespace {

// libpng treats a gamma within this of sRGB's 1/2.2 (in units of 1/100000)
// as no change; a gamma further off it converts itself.
constexpr std::uint32_t srgbGamma = 45455;
constexpr std::uint32_t gammaTolerance = 2273;  // 5 %

bool libpngConvertsGamma(ByteView gammaChunk) {
    ByteReader reader(gammaChunk);
    const std::uint32_t gamma = reader.u32BigEndian();
    if (!reader.ok()) return false;
    const std::uint32_t off = gamma > srgbGamma ? gamma - srgbGamma : srgbGamma - gamma;
    return off > gammaTolerance;
}

// Inflates a zlib stream that holds an ICC profile. The profile's first
// four bytes give its size; the memory is taken only once that size is
// known to be sound, and the stream must hold exactly that much.
Bytes inflateProfile(ByteView compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    std::array<std::uint8_t, 4> head{};
    stream.next_in = const_cast<Bytef*>(compressed.data);
    stream.avail_in = static_cast<uInt>(compressed.size);
    stream.next_out = head.data();
    stream.avail_out = head.size();
    Bytes profile;
    int status = inflate(&stream, Z_NO_FLUSH);
    if ((status == Z_OK || status == Z_STREAM_END) && stream.avail_out == 0) {
        const std::size_t size = (std::size_t(head[0]) << 24) | (std::size_t(head[1]) << 16) |
                                 (std::size_t(head[2]) << 8) | head[3];
        if (size > head.size() && size <= maxProfileBytes && memoryCanHold(size)) profile = Bytes::tryOfSize(size);
        if (!profile.empty()) {
            std::memcpy(profile.data(), head.data(), head.size());
            stream.next_out = profile.data() + head.size();
            stream.avail_out = static_cast<uInt>(size - head.size());
            status = status == Z_STREAM_END ? status : inflate(&stream, Z_FINISH);
            if (status != Z_STREAM_END || stream.avail_out != 0) profile = Bytes();
        }
    }
    inflateEnd(&stream);
    return profile;
}

}  // namespace

// iCCP: a name of 1 to 79 bytes, a zero, the compression method 0, then
// the zlib stream. Only a profile before the pixel data counts, as libpng
// reads it.
Bytes pngProfile(ByteView file) {
    ByteView compressed;
    bool convertedByLibrary = false;
    walkPngChunks(file, [&](const PngChunk& chunk) {
        if (isChunk(chunk, "IDAT")) return false;
        if (isChunk(chunk, "sRGB")) convertedByLibrary = true;
        if (isChunk(chunk, "gAMA") && libpngConvertsGamma(chunk.data)) convertedByLibrary = true;
        if (isChunk(chunk, "iCCP") && compressed.size == 0) {
            const void* end = std::memchr(chunk.data.data, 0, std::min<std::size_t>(chunk.data.size, 80));
            if (end == nullptr) return true;
            const std::size_t nameLength = static_cast<const std::uint8_t*>(end) - chunk.data.data;
            if (nameLength == 0 || nameLength + 2 > chunk.data.size || chunk.data.data[nameLength + 1] != 0) return true;
            compressed = {chunk.data.data + nameLength + 2, chunk.data.size - nameLength - 2};
        }
        return true;
    });
    if (convertedByLibrary || compressed.size == 0) return {};
    return inflateProfile(compressed);
}


// A WebP's EXIF chunk holds the TIFF structure; some writers put the
// "Exif\0\0" of a JPEG segment before it.
ByteView webpExif(ByteView file) {
    const ByteView chunk = webpExifChunk(file);
    const ByteView afterMark = exifOfJpegSegment(chunk);
    return afterMark.empty() ? chunk : afterMark;
}

namespace {

// A copy of a profile no larger than any real one; empty otherwise.
Bytes boundedProfile(ByteView profile) {
    if (profile.size > maxProfileBytes || !memoryCanHold(profile.size)) return {};
    Bytes copy = Bytes::tryOfSize(profile.size);
    if (!copy.empty()) std::memcpy(copy.data(), profile.data, profile.size);
    return copy;
}

// The format of a file long enough to be a picture.
const PictureFormat* formatOf(ByteView file) { return file.size < 8 ? nullptr : pictureFormatOf(file); }

}  // namespace

Bytes webpProfile(ByteView file) { return boundedProfile(webpProfileChunk(file)); }

bool holdsJpegHeaders(ByteView start) {
    return detectPictureKind(start) == PictureKind::Jpeg &&
           walkJpegSegments(start, [](std::uint8_t, ByteView) { return true; });
}

Orientation storedOrientation(ByteView file) {
    const PictureFormat* format = formatOf(file);
    return format != nullptr && format->orientation != nullptr ? format->orientation(file) : Orientation::AsStored;
}

ByteView storedExif(ByteView file) {
    const PictureFormat* format = formatOf(file);
    return format != nullptr && format->exif != nullptr ? format->exif(file) : ByteView();
}

Bytes embeddedProfile(ByteView file) {
    const PictureFormat* format = formatOf(file);
    if (format == nullptr || format->profile == nullptr) return {};
    Bytes profile = format->profile(file);
    return profile.size() <= maxProfileBytes ? std::move(profile) : Bytes();
}
