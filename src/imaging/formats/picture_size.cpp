#include "imaging/formats/picture_size.h"

#include <memory>

#include "imaging/formats/picture_formats.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_source.h"

// The size the picture has once turned upright, as every decode gives it,
// from the opening its decode would start with.
std::optional<PictureSize> readPictureSize(ByteView data) {
    PictureSource source(data);
    const std::unique_ptr<OpenedPicture> opened = openPicture(source);
    if (!opened) return std::nullopt;
    return opened->header().uprightSize();
}

std::uint32_t decodeBytesPerPixel(ByteView data) {
    const PictureFormat* format = pictureFormatOf(data);
    return format != nullptr ? format->decodeBytesPerPixel(data) : 0;
}
