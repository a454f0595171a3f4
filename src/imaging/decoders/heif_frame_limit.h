#pragma once

#include <cstdint>
#include <optional>

#include "imaging/formats/picture_size.h"

// The largest frame a codec may make while one HEIF file decodes. The
// program's HEVC and AV1 decoders, the only ones libheif calls for the
// program, refuse a larger frame before they allocate it: they see exactly
// the coded data libheif hands them, so no second reading of the file can
// disagree with what is decoded.
//
// libheif tells its decoders nothing of the file they serve, so the limit
// is kept per thread: a decode sets it around its call into libheif and has
// libheif decode a grid's tiles on that same thread (heif.cpp). A decoder
// takes the limit in force when it starts decoding and keeps it as its own,
// whatever threads the codec then works on.
class HeifFrameBound {
public:
    // The limit in force on this thread: the pixel limit alone unless a
    // HeifFrameLimit is.
    static HeifFrameBound inForce();

    bool allows(std::int64_t width, std::int64_t height) const;
    // The most pixels a frame may have, for codecs that take their limit as
    // an area.
    std::int64_t pixels() const;

private:
    explicit HeifFrameBound(std::optional<PictureSize> largest) : largest_(largest) {}
    std::optional<PictureSize> largest_;
};

// Holds this thread's frames to largest, either way round (a turned
// picture's header may give its size before or after the turn), while it
// lives; the limit before it comes back after.
class HeifFrameLimit {
public:
    explicit HeifFrameLimit(PictureSize largest);
    ~HeifFrameLimit();
    HeifFrameLimit(const HeifFrameLimit&) = delete;
    HeifFrameLimit& operator=(const HeifFrameLimit&) = delete;

private:
    const PictureSize* previous_;
    PictureSize largest_;
};
