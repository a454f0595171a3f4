#include "imaging/formats/picture_size.h"

#include <utility>

#include "imaging/formats/picture_formats.h"
#include "imaging/metadata/picture_metadata.h"

namespace {

// The size the headers give for the pixels as stored, read by the decoder
// of the picture's kind.
std::optional<PictureSize> storedPictureSize(ByteView data) {
    const PictureFormat* format = pictureFormatOf(data);
    return format != nullptr ? format->storedSize(data) : std::nullopt;
}

}  // namespace

// The size the picture has once turned upright, as every decode gives it.
std::optional<PictureSize> readPictureSize(ByteView data) {
    std::optional<PictureSize> size = storedPictureSize(data);
    if (size && swapsSides(storedOrientation(data))) std::swap(size->width, size->height);
    return size;
}

std::uint32_t decodeBytesPerPixel(ByteView data) {
    const PictureFormat* format = pictureFormatOf(data);
    return format != nullptr ? format->decodeBytesPerPixel(data) : 0;
}
