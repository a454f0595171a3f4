// JPEG: the whole picture decoded into the Jpeg layout (blue, green, red,
// bottom row first), each scanline straight into its final row; an RGB
// file's colours converted to sRGB on another thread, behind the decode.

#include <algorithm>
#include <functional>
#include <optional>

#include "imaging/decoders/decoders.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/rows/lines_behind.h"
#include "imaging/formats/new_picture.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/metadata/picture_metadata.h"

namespace {

// The raster row that scanline number line goes to: the bottom row first.
std::uint8_t* rasterRow(Bytes& raster, const JpegScanlines& stream, std::int32_t line) {
    const std::size_t rowLength = std::size_t(stream.width()) * JpegScanlines::bytesPerPixel;
    return raster.data() + std::size_t(stream.height() - 1 - line) * rowLength;
}

// Reads every scanline into its row, and after each batch tells rowsIn how
// many scanlines are in.
bool readAllRows(JpegScanlines& stream, Bytes& raster, const std::function<void(std::int32_t)>& rowsIn) {
    constexpr std::int32_t batch = 16;
    std::uint8_t* rows[batch];
    while (stream.nextRow() < stream.height()) {
        const std::int32_t first = stream.nextRow();
        const std::int32_t count = std::min(batch, stream.height() - first);
        for (std::int32_t i = 0; i < count; ++i) rows[i] = rasterRow(raster, stream, first + i);
        if (!stream.readRows(rows, count)) return false;
        rowsIn(first + count);
    }
    return true;
}

// Reads every scanline while another thread converts the ones already in.
// Scanlines come top first into rows bottom first, so the scanlines
// first..end lie together in memory, from the row of the last one.
bool readAndConvertRows(JpegScanlines& stream, Bytes& raster, const SrgbConversion& conversion) {
    const std::size_t width = std::size_t(stream.width());
    const std::int32_t height = stream.height();
    std::uint8_t* const bottom = raster.data();
    LinesBehind converter([&](std::int32_t first, std::int32_t end) {
        std::uint8_t* const lowest = bottom + std::size_t(height - end) * width * JpegScanlines::bytesPerPixel;
        conversion.convert(lowest, lowest, width * std::size_t(end - first));
    });
    if (!readAllRows(stream, raster, [&](std::int32_t rowsIn) { converter.finishedUpTo(rowsIn); })) return false;
    converter.waitUntilCaughtUp();
    return true;
}

bool readRows(JpegScanlines& stream, Bytes& raster, const std::optional<SrgbConversion>& conversion) {
    if (conversion) return readAndConvertRows(stream, raster, *conversion);
    return readAllRows(stream, raster, [](std::int32_t) {});
}

// The file opened by libjpeg as far as its first scan: its header read for
// the size, and the rows decoded later from the same stream, whole here or
// by a decode that takes the stream. The input must outlive it.
class OpenedJpeg final : public OpenedPicture {
public:
    static std::unique_ptr<OpenedPicture> open(JpegInput input) {
        auto stream = std::make_unique<JpegScanlines>(input);
        if (!stream->readStoredHeader()) return nullptr;
        const PictureHeader header{PictureSize{stream->storedWidth(), stream->storedHeight()},
                                   storedOrientation(input.start)};
        return std::unique_ptr<OpenedPicture>(new OpenedJpeg(header, std::move(stream)));
    }

    std::optional<StoredPicture> decode(bool toSrgb) override {
        if (!stream_) return std::nullopt;
        const std::unique_ptr<JpegScanlines> stream = std::move(stream_);
        stream->convertToSrgb(toSrgb);
        std::optional<Picture> picture = decodeJpegStream(*stream);
        if (!picture) return std::nullopt;
        // The profile is the rows' own business; the orientation is the
        // one the opening read.
        return StoredPicture{std::move(*picture), header().orientation, std::nullopt};
    }

    std::unique_ptr<JpegScanlines> takeJpegStream() override { return std::move(stream_); }

private:
    OpenedJpeg(PictureHeader header, std::unique_ptr<JpegScanlines> stream)
        : OpenedPicture(header), stream_(std::move(stream)) {}

    std::unique_ptr<JpegScanlines> stream_;
};

}  // namespace

// The profile is read from the stream's start, which must hold every
// marker before the first scan: a file whose start does not is read whole
// first.
std::unique_ptr<OpenedPicture> openJpeg(PictureSource& source) {
    if (source.isWhole()) return OpenedJpeg::open(JpegInput(source.bytes()));
    if (holdsJpegHeaders(source.start())) return OpenedJpeg::open(JpegInput(source.start(), source.rest()));
    const std::optional<ByteView> whole = source.whole();
    return whole ? OpenedJpeg::open(JpegInput(*whole)) : nullptr;
}

std::optional<Picture> decodeJpegStream(JpegScanlines& stream) {
    if (!stream.start(JpegScanlines::bytesPerPixel)) return std::nullopt;
    const std::optional<SrgbConversion> conversion = stream.takeRgbConversion();
    std::optional<Picture> picture = newPicture(PictureKind::Jpeg, stream.width(), stream.height());
    if (!picture || !readRows(stream, picture->pixels, conversion) || !stream.finish()) return std::nullopt;
    return picture;
}

std::optional<Picture> decodeJpeg(ByteView data, bool toSrgb, int denominator) {
    JpegScanlines stream(data, toSrgb);
    stream.shrinkBy(denominator);
    return decodeJpegStream(stream);
}
