#include "imaging/formats/jpeg_shrunk_decode.h"

#include <algorithm>

#include "imaging/formats/decode_count.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/raster.h"
#include "imaging/formats/reduced_decode_geometry.h"

namespace {

constexpr std::size_t bytesPerPixel = JpegScanlines::bytesPerPixel;

std::int32_t nearestShrunk(std::int32_t position, int denominator) {
    return static_cast<std::int32_t>((std::int64_t(position) + denominator / 2) / denominator);
}

// The region in the shrunk picture's pixels, its edges each rounded to the
// nearest; empty when it comes to nothing.
PictureRegion shrunkRegion(const PictureRegion& region, int denominator) {
    const std::int32_t left = nearestShrunk(region.left, denominator);
    const std::int32_t top = nearestShrunk(region.top, denominator);
    return {left, top, nearestShrunk(region.left + region.width, denominator) - left,
            nearestShrunk(region.top + region.height, denominator) - top};
}

bool fitsIn(const PictureRegion& region, std::int32_t width, std::int32_t height) {
    return region.width > 0 && region.height > 0 && region.left >= 0 && region.top >= 0 &&
           region.left + region.width <= width && region.top + region.height <= height;
}

}  // namespace

namespace {

// The columns decoded for the region wanted of the shrunk picture, as the
// library is asked for them before it widens them to whole blocks: a
// column more each side, as the library smooths colour that is sampled at
// half the width with the neighbouring samples, which it lacks at the
// edges of what it decodes.
PictureRegion columnsAsked(const PictureRegion& wanted, std::int32_t shrunkWidth) {
    const std::int32_t left = std::max(wanted.left - 1, 0);
    return {left, wanted.top, std::min(wanted.left + wanted.width + 1, shrunkWidth) - left, wanted.height};
}

// The region in the picture as the stream shrinks it, when the stream's
// size is the one announced and the region lies within it.
std::optional<PictureRegion> regionInStream(const JpegScanlines& stream, std::int32_t width, std::int32_t height,
                                            const PictureRegion& region) {
    const int denominator = stream.shrinkDenominator();
    const PictureRegion wanted = shrunkRegion(region, denominator);
    const bool asAnnounced = stream.width() == jpegReducedSide(width, denominator) &&
                             stream.height() == jpegReducedSide(height, denominator);
    if (!asAnnounced || !fitsIn(wanted, stream.width(), stream.height())) return std::nullopt;
    return wanted;
}

}  // namespace

std::unique_ptr<JpegRowSource> decodeShrunkJpeg(JpegInput input, std::int32_t width, std::int32_t height,
                                                const PictureRegion& region, int denominator, bool toSrgb) {
    return decodeShrunkJpeg(std::make_unique<JpegScanlines>(input, toSrgb), width, height, region, denominator);
}

std::unique_ptr<JpegRowSource> decodeShrunkJpeg(std::unique_ptr<JpegScanlines> stream, std::int32_t width,
                                                std::int32_t height, const PictureRegion& region, int denominator) {
    countDecodeBegun();
    stream->shrinkBy(denominator);
    if (!stream->start(0)) return nullptr;
    const std::optional<PictureRegion> wanted = regionInStream(*stream, width, height, region);
    if (!wanted) return nullptr;
    const PictureRegion asked = columnsAsked(*wanted, stream->width());
    std::int32_t left = asked.left;
    std::int32_t decodedWidth = asked.width;
    if (decodedWidth < stream->width() && !stream->cropColumns(left, decodedWidth)) return nullptr;
    if (!stream->skipRows(wanted->top)) return nullptr;
    const PictureRegion rows{wanted->left - left, wanted->top, wanted->width, wanted->height};
    auto source = std::make_unique<JpegRowSource>(std::move(stream), rows);
    if (!source->start()) return nullptr;
    return source;
}

std::optional<std::uint64_t> shrunkJpegBytes(ByteView headers, std::int32_t width, std::int32_t height,
                                             const PictureRegion& region, int denominator) {
    JpegScanlines stream(headers, false);
    return shrunkJpegBytes(stream, width, height, region, denominator);
}

std::optional<std::uint64_t> shrunkJpegBytes(JpegScanlines& stream, std::int32_t width, std::int32_t height,
                                             const PictureRegion& region, int denominator) {
    stream.shrinkBy(denominator);
    if (!stream.readHeader()) return std::nullopt;
    const std::optional<PictureRegion> wanted = regionInStream(stream, width, height, region);
    const std::optional<std::size_t> library = stream.libraryBytes();
    if (!wanted || !library) return std::nullopt;
    // The library widens the columns asked to whole blocks, up to a block
    // of the full picture's coding (16 pixels) each side.
    const PictureRegion asked = columnsAsked(*wanted, stream.width());
    const std::uint64_t columns =
        std::min<std::uint64_t>(std::uint64_t(asked.width) + 32, std::uint64_t(stream.width()));
    return columns * JpegRowSource::fewRowsKept * bytesPerPixel + *library;
}
