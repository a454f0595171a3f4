#include "imaging/picture_size.h"

#include <utility>

#include "imaging/decoders/decoders.h"
#include "imaging/picture.h"
#include "imaging/picture_metadata.h"

namespace {

// The size the headers give for the pixels as stored, read by the decoder
// of the picture's kind.
std::optional<PictureSize> storedPictureSize(ByteView data) {
    switch (detectPictureKind(data)) {
    case PictureKind::Jpeg: return readJpegSize(data);
    case PictureKind::Bmp: return readBmpSize(data);
    case PictureKind::Png: return readPngSize(data);
    case PictureKind::Icon:
    case PictureKind::Cursor: return readIconFileSize(data);
    case PictureKind::Gif: return readGifSize(data);
    case PictureKind::Pcx8:
    case PictureKind::Pcx1: return readPcxSize(data);
    case PictureKind::WebP: return readWebPSize(data);
    case PictureKind::Tiff: return readTiffSize(data);
    case PictureKind::Heif: return readHeifSize(data);
    case PictureKind::None: break;
    }
    return std::nullopt;
}

}  // namespace

// The size the picture has once turned upright, as every decode gives it.
std::optional<PictureSize> readPictureSize(ByteView data) {
    std::optional<PictureSize> size = storedPictureSize(data);
    if (size && swapsSides(storedOrientation(data))) std::swap(size->width, size->height);
    return size;
}

// Each kind's peak over the layouts that cost it most, as bench_decode_peak
// measures it on pictures of 2000 x 1500, rounded up. A decode that turns
// the picture holds its copy as well.
std::uint32_t decodeBytesPerPixel(ByteView data) {
    switch (detectPictureKind(data)) {
    // Streamed rows hold 0.2 a pixel, a turned file 6.0, a turned
    // progressive CMYK file, the costliest, 11.4.
    case PictureKind::Jpeg: return 12;
    case PictureKind::Bmp: return 4;  // 3.0
    case PictureKind::Png: return 9;  // 8.0 turned, 4.1 upright
    case PictureKind::Icon:
    case PictureKind::Cursor: return 6;  // 5.2
    case PictureKind::Gif: return 2;     // 1.0
    case PictureKind::Pcx8:
    case PictureKind::Pcx1: return 2;  // 1.1
    // An animation of two frames: 16.1; a still lossless picture: 8.1.
    case PictureKind::WebP: return isAnimatedWebP(data) ? 17 : 9;
    case PictureKind::Tiff: return 9;   // 8.0 turned, 16 bits a sample
    case PictureKind::Heif: return 13;  // 12.0 with alpha, 11.0 without
    case PictureKind::None: break;
    }
    return 0;
}
