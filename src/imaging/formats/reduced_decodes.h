#pragma once

// The reduced decodes of the kinds that have one, for a first showing of a
// picture much larger than it is shown while its exact decode goes on: a
// JPEG by libjpeg's reduced transforms and a still WebP scaled by its
// library, each side still at least leastSide (reduced_decode_geometry.h);
// a HEIC or AVIF by the thumbnail it carries, each side at least half of
// leastSide.
// Each is nothing where the picture is not much larger than leastSide.

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "imaging/decoders/decoders.h"
#include "imaging/picture.h"

std::optional<Picture> decodeReducedJpeg(ByteView data, std::int32_t leastSide, bool toSrgb);

std::optional<Picture> decodeReducedWebP(ByteView data, std::int32_t leastSide, bool toSrgb);

// The thumbnail with the primary image's profile, found and decoded from
// one reading of the file's boxes.
std::optional<HeifImage> decodeReducedHeif(ByteView data, std::int32_t leastSide);
