#pragma once

#include <cstdint>
#include <optional>

#include "app/bytes.h"
#include "imaging/picture.h"

// A picture of a kind with packed pixels (Jpeg, Bmp, Png, WebP, Tiff,
// Heif) of width x height, room for its pixels allocated and not yet
// written. Nothing when the size is outside the decoders' limit
// (imaging/limits.h), its bytes do not fit a size_t, the memory rule
// refuses them (platform/memory.h) or they cannot be had.
std::optional<Picture> newPicture(PictureKind kind, std::int64_t width, std::int64_t height);

// A picture of the kind made of pixels already laid out as the kind lays
// them out.
Picture pictureOf(PictureKind kind, std::int32_t width, std::int32_t height, Bytes pixels);
