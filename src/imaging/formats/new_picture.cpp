/*
 * Allocates the pixel storage for a picture of a given kind and size, and wraps those bytes with
 * the pixel layout that the format table gives the kind. It refuses any size that the limits
 * reject, whose byte count overflows size_t, or that the memory rule refuses.
 */
#include "imaging/formats/new_picture.h"

#include <cstddef>
#include <utility>

#include "imaging/limits.h"
#include "imaging/formats/picture_formats.h"
#include "imaging/pixel_layout.h"
#include "platform/memory.h"

namespace {

// Only the bottom-up BGR layout is sized at bgrBytesPerPixel. Every other layout, including a kind
// the table does not know (PixelFormat::None), is sized as BGRA.
std::size_t bytesPerPixelOf(PictureKind kind) {
    return pixelFormatOf(kind) == PixelFormat::BgrBottomUp ? bgrBytesPerPixel : bgraBytesPerPixel;
}

}  // namespace

std::optional<Picture> newPicture(PictureKind kind, std::int64_t width, std::int64_t height) {
    if (!isAcceptedPictureSize(width, height)) return std::nullopt;
    std::size_t pixels = 0;
    std::size_t bytes = 0;
    // Both products are checked, so a size that passes the limit but whose byte count exceeds
    // size_t refuses the picture instead of wrapping.
    if (!multiplySizes(static_cast<std::size_t>(width), static_cast<std::size_t>(height), pixels) ||
        !multiplySizes(pixels, bytesPerPixelOf(kind), bytes) || !memoryCanHold(bytes)) {
        return std::nullopt;
    }
    Bytes allocated = Bytes::tryOfSize(bytes);
    // An empty buffer is how a failed tryOfSize shows here.
    if (allocated.empty()) return std::nullopt;
    return pictureOf(kind, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), std::move(allocated));
}

Picture pictureOf(PictureKind kind, std::int32_t width, std::int32_t height, Bytes pixels) {
    Picture picture;
    picture.kind = kind;
    picture.pixelFormat = pixelFormatOf(kind);
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    return picture;
}
