#include <array>
#include <cstring>

#include "imaging/byte_reader.h"
#include "imaging/decoders/decoders.h"
#include "imaging/picture.h"

namespace {

unsigned word(const std::uint8_t* b, int at) { return b[at] | (b[at + 1] << 8); }

bool startsWith(ByteView bytes, const char* text, std::size_t length, std::size_t at = 0) {
    return bytes.size >= at + length && std::memcmp(bytes.data + at, text, length) == 0;
}

// A RIFF container whose form type is WEBP.
bool isWebP(ByteView first) { return startsWith(first, "RIFF", 4) && startsWith(first, "WEBP", 4, 8); }

// Classic TIFF (version 42) and BigTIFF (43), in either byte order.
bool isTiff(ByteView first) {
    return startsWith(first, "II*\0", 4) || startsWith(first, "MM\0*", 4) || startsWith(first, "II+\0", 4) ||
           startsWith(first, "MM\0+", 4);
}

// The brands that announce HEIF images: HEVC stills and sequences (heic,
// heix, hevc, heim, heis), AV1 ones (avif, avis), and the general image
// and sequence brands (mif1, msf1) that the others build on.
constexpr std::array<char[5], 9> heifBrands = {
    {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif", "avis"}};

bool isHeifBrand(ByteView brand) {
    for (const char* known : heifBrands) {
        if (std::memcmp(brand.data, known, 4) == 0) return true;
    }
    return false;
}

// An ISO base media file whose first box, ftyp, names a HEIF brand as its
// major brand or among its compatible ones. The box's size must cover the
// major brand and minor version and hold whole brands; the sizes 0 (to the
// end of the file) and 1 (a 64-bit size) are not written by picture
// writers and are refused. Brands are read as far as both the box and the
// bytes given reach: detection usually sees only the file's first bytes,
// and the decoder refuses a box that runs past the end of the file.
bool isHeif(ByteView first) {
    constexpr std::uint32_t boxStartLength = 16;  // size, type, major brand, minor version
    constexpr std::uint32_t brandLength = 4;
    ByteReader reader(first);
    const std::uint32_t boxSize = reader.u32BigEndian();
    const ByteView type = reader.bytes(4);
    const ByteView major = reader.bytes(brandLength);
    reader.skip(4);  // minor version
    if (!reader.ok() || std::memcmp(type.data, "ftyp", 4) != 0) return false;
    if (boxSize < boxStartLength || (boxSize - boxStartLength) % brandLength != 0) return false;
    if (isHeifBrand(major)) return true;
    for (std::uint32_t at = boxStartLength; at < boxSize; at += brandLength) {
        const ByteView brand = reader.bytes(brandLength);
        if (!reader.ok()) return false;
        if (isHeifBrand(brand)) return true;
    }
    return false;
}

}  // namespace

PictureKind detectPictureKind(ByteView first) {
    if (first.size < 6) return PictureKind::None;
    const std::uint8_t* b = first.data;
    if (b[0] == 0x42 && b[1] == 0x4D) return PictureKind::Bmp;
    if (b[0] == 0xFF && b[1] == 0xD8) return PictureKind::Jpeg;
    if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) return PictureKind::Png;
    // Before the icon test: a box size of 256 or 512 reads as an icon's or
    // a cursor's type word.
    if (isHeif(first)) return PictureKind::Heif;
    if (word(b, 0) == 0 && word(b, 2) == 1 && word(b, 4) > 0) return PictureKind::Icon;
    if (word(b, 0) == 0 && word(b, 2) == 2 && word(b, 4) > 0) return PictureKind::Cursor;
    if (b[0] == 0x47 && b[1] == 0x49 && b[2] == 0x46 && b[3] == 0x38 && (b[4] == 0x37 || b[4] == 0x39) &&
        b[5] == 0x61) {
        return PictureKind::Gif;
    }
    if (b[0] == 0x0A && b[1] <= 5 && b[2] == 1 && b[3] == 8) return PictureKind::Pcx8;
    if (b[0] == 0x0A && b[1] == 3 && b[2] == 1 && b[3] == 1) return PictureKind::Pcx1;
    if (isWebP(first)) return PictureKind::WebP;
    if (isTiff(first)) return PictureKind::Tiff;
    return PictureKind::None;
}

bool holdsAnimation(ByteView bytes) {
    constexpr std::size_t signatureLength = 8;
    if (bytes.size < signatureLength) return false;
    switch (detectPictureKind(bytes)) {
    case PictureKind::Gif: return true;
    case PictureKind::WebP: return isAnimatedWebP(bytes);
    default: return false;
    }
}
