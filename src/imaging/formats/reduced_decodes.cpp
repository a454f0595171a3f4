#include "imaging/formats/reduced_decodes.h"

#include "imaging/formats/decode_count.h"
#include "imaging/decoders/decoders.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/limits.h"
#include "imaging/formats/reduced_decode_geometry.h"

namespace {

// The stored size of a still WebP and the size it is scaled to.
struct WebPReduction {
    std::int32_t width = 0;
    std::int32_t height = 0;
    ReducedSize scaled;
};

std::optional<WebPReduction> webpReduction(ByteView data, std::int32_t leastSide) {
    if (isAnimatedWebP(data)) return std::nullopt;
    const std::optional<PictureSize> stored = readWebPSize(data);
    if (!stored || !isAcceptedPictureSize(stored->width, stored->height)) return std::nullopt;
    const auto width = static_cast<std::int32_t>(stored->width);
    const auto height = static_cast<std::int32_t>(stored->height);
    const std::optional<ReducedSize> scaled = scaledReductionFor(width, height, leastSide);
    if (!scaled) return std::nullopt;
    return WebPReduction{width, height, *scaled};
}

}  // namespace

// The reduction is chosen from the size the opening read, and the same
// stream decodes.
std::optional<Picture> decodeReducedJpeg(ByteView data, std::int32_t leastSide, bool toSrgb) {
    PictureSource source(data);
    const std::unique_ptr<OpenedPicture> opened = openJpeg(source);
    if (!opened) return std::nullopt;
    const PictureSize stored = opened->header().storedSize;
    const std::optional<int> denominator = jpegReductionFor(static_cast<std::int32_t>(stored.width),
                                                            static_cast<std::int32_t>(stored.height), leastSide);
    if (!denominator) return std::nullopt;
    const std::unique_ptr<JpegScanlines> stream = opened->takeJpegStream();
    stream->shrinkBy(*denominator);
    stream->convertToSrgb(toSrgb);
    countDecodeBegun();
    return decodeJpegStream(*stream);
}

// The library scales straight from the stored samples; the colours are
// converted after, as for the exact decode.
std::optional<Picture> decodeReducedWebP(ByteView data, std::int32_t leastSide, bool) {
    const std::optional<WebPReduction> reduction = webpReduction(data, leastSide);
    if (!reduction) return std::nullopt;
    countDecodeBegun();
    return decodeScaledWebP(data, PictureRegion{0, 0, reduction->width, reduction->height},
                            reduction->scaled.width, reduction->scaled.height);
}

// Finding the thumbnail takes the same reading of the boxes as decoding
// it, so the decode is counted once it has been made.
std::optional<HeifImage> decodeReducedHeif(ByteView data, std::int32_t leastSide) {
    std::optional<HeifImage> thumbnail = decodeHeifThumbnail(data, leastSide);
    if (thumbnail) countDecodeBegun();
    return thumbnail;
}
