#include "imaging/formats/picture_formats.h"

#include <array>
#include <cstring>
#include <iterator>

#include "imaging/formats/byte_reader.h"
#include "imaging/decoders/decoders.h"
#include "imaging/metadata/exif.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/formats/reduced_decodes.h"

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


bool isBmp(ByteView first) { return first.data[0] == 0x42 && first.data[1] == 0x4D; }
bool isJpeg(ByteView first) { return first.data[0] == 0xFF && first.data[1] == 0xD8; }

bool isPng(ByteView first) {
    const std::uint8_t* b = first.data;
    return b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47;
}

// An icon or a cursor file: a reserved zero, the type (1 or 2) and a count
// of images.
bool isIcon(ByteView first) { return word(first.data, 0) == 0 && word(first.data, 2) == 1 && word(first.data, 4) > 0; }
bool isCursor(ByteView first) {
    return word(first.data, 0) == 0 && word(first.data, 2) == 2 && word(first.data, 4) > 0;
}

bool isGif(ByteView first) { return startsWith(first, "GIF87a", 6) || startsWith(first, "GIF89a", 6); }

// A PCX file of version 0 to 5, run-length encoded, 8 bits a plane; or of
// version 3, 1 bit a plane.
bool isPcx8(ByteView first) {
    const std::uint8_t* b = first.data;
    return b[0] == 0x0A && b[1] <= 5 && b[2] == 1 && b[3] == 8;
}
bool isPcx1(ByteView first) {
    const std::uint8_t* b = first.data;
    return b[0] == 0x0A && b[1] == 3 && b[2] == 1 && b[3] == 1;
}

std::optional<StoredPicture> storedAsIs(std::optional<Picture> picture) {
    if (!picture) return std::nullopt;
    return StoredPicture{std::move(*picture), std::nullopt, std::nullopt};
}

// The decoders of the kinds that convert no colours of their own.
template <std::optional<Picture> (*decode)(ByteView)>
std::optional<StoredPicture> decodeOnly(ByteView file, bool) {
    return storedAsIs(decode(file));
}

// The reduced decodes of the kinds whose metadata is found apart.
template <std::optional<Picture> (*decode)(ByteView, std::int32_t, bool)>
std::optional<StoredPicture> reducedOnly(ByteView file, std::int32_t leastSide, bool toSrgb) {
    return storedAsIs(decode(file, leastSide, toSrgb));
}

// libheif reads the boxes once for the thumbnail and the primary image's
// profile alike; the decode has turned the picture as the file says.
std::optional<StoredPicture> decodeHeifThumbnailWithProfile(ByteView file, std::int32_t leastSide, bool) {
    std::optional<HeifImage> image = decodeReducedHeif(file, leastSide);
    if (!image) return std::nullopt;
    return StoredPicture{std::move(image->picture), Orientation::AsStored, std::move(image->profile)};
}

Orientation jpegOrientation(ByteView file) { return readExifOrientation(jpegExif(file)); }
Orientation pngOrientation(ByteView file) { return readExifOrientation(pngExif(file)); }
Orientation webpOrientation(ByteView file) { return readExifOrientation(webpExif(file)); }
// A TIFF file's first directory holds the fields of an EXIF block.
ByteView tiffExif(ByteView file) { return file; }

// Each kind's peak over the layouts that cost it most, as bench_decode_peak
// measures it on pictures of 2000 x 1500, rounded up. A decode that turns
// the picture holds its copy as well.
template <std::uint32_t bytes>
std::uint32_t costs(ByteView) {
    return bytes;
}
// An animation of two frames: 16.1; a still lossless picture: 8.1.
std::uint32_t webpDecodeBytesPerPixel(ByteView file) { return isAnimatedWebP(file) ? 17 : 9; }

// In the order of recognition: a HEIF file's first box size of 256 or 512
// reads as an icon's or a cursor's type word, so it is tried before them.
const PictureFormat formats[] = {
    // kind, pixel format, signature, opening by its library, size, decode cost,
    //   decode, converts its own colours, reduced decode, EXIF, orientation, profile
    {PictureKind::Bmp, PixelFormat::BgrBottomUp, isBmp, nullptr, readBmpSize, costs<4> /* 3.0 */,
     decodeOnly<decodeBmp>},
    // Streamed rows hold 0.2 a pixel, a turned file 6.0, a turned
    // progressive CMYK file, the costliest, 11.4.
    {PictureKind::Jpeg, PixelFormat::BgrBottomUp, isJpeg, openJpeg, nullptr, costs<12>,
     nullptr, true, reducedOnly<decodeReducedJpeg>, jpegExif, jpegOrientation, jpegProfile},
    {PictureKind::Png, PixelFormat::Bgra, isPng, nullptr, readPngSize, costs<9> /* 8.0 turned, 4.1 upright */,
     decodeOnly<decodePng>, false, nullptr, pngExif, pngOrientation, pngProfile},
    // The decode applies the file's own rotation and mirror; an EXIF
    // orientation beside them describes the same turn and is not applied
    // again.
    {PictureKind::Heif, PixelFormat::Bgra, isHeif, openHeif, nullptr, costs<13> /* 12.0 with alpha, 11.0 without */,
     nullptr, false, decodeHeifThumbnailWithProfile},
    {PictureKind::Icon, PixelFormat::IconImage, isIcon, nullptr, readIconFileSize, costs<6> /* 5.2 */,
     decodeOnly<decodeIconFile>},
    {PictureKind::Cursor, PixelFormat::IconImage, isCursor, nullptr, readIconFileSize, costs<6>,
     decodeOnly<decodeIconFile>},
    {PictureKind::Gif, PixelFormat::IndexedBlock, isGif, nullptr, readGifSize, costs<2> /* 1.0 */,
     decodeOnly<decodeGif>},
    {PictureKind::Pcx8, PixelFormat::IndexedBlock, isPcx8, nullptr, readPcxSize, costs<2> /* 1.1 */,
     decodeOnly<decodePcx>},
    {PictureKind::Pcx1, PixelFormat::OneBit, isPcx1, nullptr, readPcxSize, costs<2>,
     decodeOnly<decodePcx>},
    {PictureKind::WebP, PixelFormat::Bgra, isWebP, nullptr, readWebPSize, webpDecodeBytesPerPixel,
     decodeOnly<decodeWebP>, false, reducedOnly<decodeReducedWebP>, webpExif, webpOrientation, webpProfile},
    {PictureKind::Tiff, PixelFormat::Bgra, isTiff, openTiff, nullptr, costs<9> /* 8.0 turned, 16 bits a sample */,
     nullptr, false, nullptr, tiffExif},
};

}  // namespace

const PictureFormat* pictureFormatOf(ByteView first) {
    if (first.size < 6) return nullptr;
    for (const PictureFormat& format : formats) {
        if (format.recognises(first)) return &format;
    }
    return nullptr;
}

PixelFormat pixelFormatOf(PictureKind kind) {
    for (const PictureFormat& format : formats) {
        if (format.kind == kind) return format.pixelFormat;
    }
    return PixelFormat::None;
}

PictureKind detectPictureKind(ByteView first) {
    const PictureFormat* format = pictureFormatOf(first);
    return format != nullptr ? format->kind : PictureKind::None;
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
