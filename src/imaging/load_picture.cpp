/*
 * Turns a picture file's bytes into an upright sRGB Picture, or a smaller one for a first showing,
 * and registers loaded pictures. Every path first detects the kind from the opening bytes, then
 * decodes through decodeAs or one of the reduced decodes, and always passes the result through
 * finishPicture, which converts colours and applies the stored orientation. Each decode that
 * begins bumps the decode count exactly once, before the decode runs. hasReducedDecode answers
 * from the same size checks as decodePictureReduced without decoding anything.
 */
#include <algorithm>

#include "imaging/colour.h"
#include "imaging/decode_count.h"
#include "imaging/decoders/decoders.h"
#include "imaging/limits.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/picture_metadata.h"
#include "imaging/reduced_decode_geometry.h"
#include "platform/files.h"

namespace {

// Data shorter than this is no picture; detection looks at up to
// pictureSignatureLength bytes.
constexpr std::size_t signatureLength = 8;

// Clamps the view to pictureSignatureLength bytes, so detection never reads past the data; callers
// have already refused anything shorter than signatureLength.
ByteView signatureOf(ByteView bytes) { return {bytes.data, std::min(bytes.size, pictureSignatureLength)}; }

std::optional<Picture> decodeAs(PictureKind kind, ByteView data, DecodeOptions options) {
    // The count is taken before the decode, so a decode that fails is still counted; an undetected
    // kind counts nothing and falls through to nothing.
    if (kind != PictureKind::None) countDecodeBegun();
    switch (kind) {
    // Only the JPEG decoder takes toSrgb; every other kind is converted afterwards in
    // finishPicture.
    case PictureKind::Jpeg: return decodeJpeg(data, options.toSrgb);
    case PictureKind::Bmp: return decodeBmp(data);
    case PictureKind::Png: return decodePng(data);
    case PictureKind::Icon:
    case PictureKind::Cursor: return decodeIconFile(data);
    case PictureKind::Gif: return decodeGif(data);
    case PictureKind::Pcx8:
    case PictureKind::Pcx1: return decodePcx(data);
    case PictureKind::WebP: return decodeWebP(data);
    case PictureKind::Tiff: return decodeTiff(data);
    case PictureKind::Heif: return decodeHeif(data);
    case PictureKind::None: break;
    }
    return std::nullopt;
}

// The one place a decoded picture is made: everything downstream (the
// preview, the squares, the kept source) sees it upright and in sRGB. A
// JPEG converts its colours in the decoder's rows, where its CMYK samples
// are still at hand; the others convert here.
std::unique_ptr<Picture> finishPicture(PictureKind kind, std::optional<Picture> picture, ByteView data,
                                       DecodeOptions options) {
    // A failed decode gives null here, and nothing is converted or turned.
    if (!picture) return nullptr;
    if (options.toSrgb && kind != PictureKind::Jpeg) convertPictureToSrgb(*picture, embeddedProfile(data).view());
    // If the picture cannot be turned upright, nothing is returned rather than a picture in its
    // stored orientation.
    if (options.upright && !turnUpright(*picture, storedOrientation(data))) return nullptr;
    return std::make_unique<Picture>(std::move(*picture));
}

std::unique_ptr<Picture> makePicture(PictureKind kind, ByteView data, DecodeOptions options) {
    return finishPicture(kind, decodeAs(kind, data, options), data, options);
}

}  // namespace

std::unique_ptr<Picture> decodePicture(ByteView bytes, DecodeOptions options) {
    if (bytes.size < signatureLength) return nullptr;
    const PictureKind kind = detectPictureKind(signatureOf(bytes));
    return makePicture(kind, bytes, options);
}

std::unique_ptr<Picture> decodePictureScaled(ByteView webp, const PictureRegion& region, std::int32_t width,
                                             std::int32_t height, DecodeOptions options) {
    // Counted before the decode, whatever its outcome; passing WebP as the kind makes
    // finishPicture convert its colours here.
    countDecodeBegun();
    return finishPicture(PictureKind::WebP, decodeScaledWebP(webp, region, width, height), webp, options);
}

namespace {

// Only the header size is read here, e.g. 4000 x 3000 with leastSide 1000: shorter side 3000 gives
// 375 at 8, 750 at 4 and 1500 at 2, so 2.
std::optional<int> jpegReduction(ByteView data, std::int32_t leastSide) {
    const std::optional<PictureSize> stored = readJpegSize(data);
    if (!stored) return std::nullopt;
    return jpegReductionFor(static_cast<std::int32_t>(stored->width), static_cast<std::int32_t>(stored->height),
                            leastSide);
}

// The stored size of a still WebP and the size it is scaled to.
struct WebPReduction {
    std::int32_t width = 0;
    std::int32_t height = 0;
    ReducedSize scaled;
};

std::optional<WebPReduction> webpReduction(ByteView data, std::int32_t leastSide) {
    // An animated WebP has no reduced decode.
    if (isAnimatedWebP(data)) return std::nullopt;
    const std::optional<PictureSize> stored = readWebPSize(data);
    // Checking the accepted size first keeps each side within maxPicturePixels, so the casts to
    // int32 below cannot overflow.
    if (!stored || !isAcceptedPictureSize(stored->width, stored->height)) return std::nullopt;
    const auto width = static_cast<std::int32_t>(stored->width);
    const auto height = static_cast<std::int32_t>(stored->height);
    // E.g. 4000 x 3000 with leastSide 1000: the shorter side 3000 is at least 2000, so the result
    // is 1333 x 1000.
    const std::optional<ReducedSize> scaled = scaledReductionFor(width, height, leastSide);
    if (!scaled) return std::nullopt;
    return WebPReduction{width, height, *scaled};
}

std::optional<Picture> decodeReducedJpeg(ByteView data, std::int32_t leastSide, DecodeOptions options) {
    const std::optional<int> denominator = jpegReduction(data, leastSide);
    if (!denominator) return std::nullopt;
    countDecodeBegun();
    return decodeJpeg(data, options.toSrgb, *denominator);
}

std::optional<Picture> decodeReducedWebP(ByteView data, std::int32_t leastSide) {
    const std::optional<WebPReduction> reduction = webpReduction(data, leastSide);
    if (!reduction) return std::nullopt;
    countDecodeBegun();
    // The whole stored picture is the region; only the output size shrinks.
    return decodeScaledWebP(data, PictureRegion{0, 0, reduction->width, reduction->height},
                            reduction->scaled.width, reduction->scaled.height);
}

std::optional<Picture> decodeReducedHeif(ByteView data, std::int32_t leastSide) {
    // The thumbnail is looked for first, so the count is not bumped when there is none.
    if (!hasHeifThumbnail(data, leastSide)) return std::nullopt;
    countDecodeBegun();
    return decodeHeifThumbnail(data, leastSide);
}

}  // namespace

std::unique_ptr<Picture> decodePictureReduced(ByteView bytes, std::int32_t leastSide, DecodeOptions options) {
    if (bytes.size < signatureLength) return nullptr;
    // Only JPEG, WebP and HEIF have a reduced decode; every other kind gives null.
    switch (const PictureKind kind = detectPictureKind(signatureOf(bytes))) {
    case PictureKind::Jpeg: return finishPicture(kind, decodeReducedJpeg(bytes, leastSide, options), bytes, options);
    case PictureKind::WebP: return finishPicture(kind, decodeReducedWebP(bytes, leastSide), bytes, options);
    case PictureKind::Heif: return finishPicture(kind, decodeReducedHeif(bytes, leastSide), bytes, options);
    default: return nullptr;
    }
}

bool hasReducedDecode(ByteView bytes, std::int32_t leastSide) {
    if (bytes.size < signatureLength) return false;
    switch (detectPictureKind(signatureOf(bytes))) {
    case PictureKind::Jpeg: return jpegReduction(bytes, leastSide).has_value();
    case PictureKind::WebP: return webpReduction(bytes, leastSide).has_value();
    // For HEIF this is the thumbnail check alone, without the size rules applied to the other
    // kinds.
    case PictureKind::Heif: return hasHeifThumbnail(bytes, leastSide);
    default: return false;
    }
}

// Decodes with the default options.
PictureHandle loadPicture(ByteView bytes) { return registerPicture(decodePicture(bytes)); }

// The file is opened twice: once for its first bytes, then again to decode
// what it holds at that moment.
PictureHandle loadPicture(const Text& path, DecodeOptions options) {
    // An empty path, an unreadable file or an unknown kind gives handle 0, and the whole file is
    // never read for an unknown kind.
    if (path.empty()) return 0;
    const std::optional<Bytes> start = readFileStart(path.c_str(), pictureSignatureLength);
    if (!start || start->size() < signatureLength) return 0;
    const PictureKind kind = detectPictureKind(start->view());
    if (kind == PictureKind::None) return 0;
    const std::optional<Bytes> whole = readWholeFile(path.c_str());
    // The whole file is read apart from its start, so its length is checked again before decoding.
    if (!whole || whole->size() < signatureLength) return 0;
    return registerPicture(makePicture(kind, whole->view(), options));
}
