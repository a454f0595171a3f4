// Any bytes through the JPEG opening and its decode, the decoder, whole, as
// the rows the square draws while decoding, and as the centre of the
// picture decoded at 1/4.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/decoders/decoders.h"
#include "imaging/rows/jpeg_row_source.h"
#include "imaging/formats/jpeg_shrunk_decode.h"
#include "imaging/formats/picture_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes{data, size};
    PictureSource source(bytes);
    const std::unique_ptr<OpenedPicture> opened = openJpeg(source);
    if (opened) opened->decode(true);
    decodeJpeg(bytes);
    JpegRowSource rows(bytes);
    if (rows.start()) {
        Raster square = *Raster::create(16, 16);
        stretchDraw(rows, square, 0, 0, 16, 16, StretchQuality::Smooth);
        rows.finish();
    }
    const std::optional<PictureSize> announced = readPictureSize(bytes);
    if (announced && announced->width >= 4 && announced->height >= 4) {
        const auto width = static_cast<std::int32_t>(announced->width);
        const auto height = static_cast<std::int32_t>(announced->height);
        const auto shrunk = decodeShrunkJpeg(bytes, width, height, {width / 4, height / 4, width / 2, height / 2}, 4);
        if (shrunk) {
            Raster square = *Raster::create(16, 16);
            stretchDraw(*shrunk, square, 0, 0, 16, 16, StretchQuality::Smooth);
            shrunk->finish();
        }
    }
    return 0;
}
