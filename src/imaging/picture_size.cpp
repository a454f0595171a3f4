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
