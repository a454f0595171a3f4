// JPEG: the whole picture decoded into the Jpeg layout (blue, green, red,
// bottom row first), each scanline straight into its final row; an RGB
// file's colours converted to sRGB afterwards, on the worker pool.

#include <algorithm>
#include <optional>

#include "imaging/decoders/decoders.h"
#include "imaging/decoders/jpeg_scanlines.h"

namespace {

// The raster row that scanline number line goes to: the bottom row first.
std::uint8_t* rasterRow(Bytes& raster, const JpegScanlines& stream, std::int32_t line) {
    const std::size_t rowLength = std::size_t(stream.width()) * JpegScanlines::bytesPerPixel;
    return raster.data() + std::size_t(stream.height() - 1 - line) * rowLength;
}

bool readAllRows(JpegScanlines& stream, Bytes& raster) {
    constexpr std::int32_t batch = 16;
    std::uint8_t* rows[batch];
    while (stream.nextRow() < stream.height()) {
        const std::int32_t first = stream.nextRow();
        const std::int32_t count = std::min(batch, stream.height() - first);
        for (std::int32_t i = 0; i < count; ++i) rows[i] = rasterRow(raster, stream, first + i);
        if (!stream.readRows(rows, count)) return false;
    }
    return true;
}

}  // namespace

std::optional<Picture> decodeJpeg(ByteView data, bool toSrgb) {
    JpegScanlines stream(data, toSrgb);
    if (!stream.start(JpegScanlines::bytesPerPixel)) return std::nullopt;
    const std::optional<SrgbConversion> conversion = stream.takeRgbConversion();
    const std::size_t pixels = std::size_t(stream.width()) * stream.height();
    Bytes raster = Bytes::tryOfSize(pixels * JpegScanlines::bytesPerPixel);
    if (raster.empty() || !readAllRows(stream, raster) || !stream.finish()) return std::nullopt;
    if (conversion) conversion->convertInPieces(raster.data(), pixels);

    Picture picture;
    picture.kind = PictureKind::Jpeg;
    picture.width = stream.width();
    picture.height = stream.height();
    picture.pixels = std::move(raster);
    return picture;
}
