#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "imaging/formats/picture_size.h"

// The largest frame a codec may make while one HEIF file decodes. The
// program's HEVC and AV1 decoders, the only ones libheif calls for the
// program, refuse a larger frame before they allocate it: they see exactly
// the coded data libheif hands them, so no second reading of the file can
// disagree with what is decoded.
//
// libheif tells its decoders nothing of the file they serve, so the limit
// is kept per thread: a decode sets it around its call into libheif. The
// threads libheif starts for a grid's tiles have none of their own; they
// take the limit of the one grid decode that may run at a time
// (HeifTileThreadsLimit). A decoder takes the limit in force when it starts
// decoding and keeps it as its own, whatever threads the codec then works
// on.
class HeifFrameBound {
public:
    // The limit in force on this thread: its HeifFrameLimit's, else, on a
    // thread of its own, the HeifTileThreadsLimit's, else the pixel limit
    // alone.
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

// Holds the frames of the threads libheif starts for a grid's tiles to
// largest while it lives. Nothing on those threads names the decode they
// serve, so one grid decode at a time holds this limit: a second waits for
// the first, whose tiles have all finished once libheif returns. The
// thread that holds it keeps its own HeifFrameLimit as well.
class HeifTileThreadsLimit {
public:
    explicit HeifTileThreadsLimit(PictureSize largest);
    ~HeifTileThreadsLimit();
    HeifTileThreadsLimit(const HeifTileThreadsLimit&) = delete;
    HeifTileThreadsLimit& operator=(const HeifTileThreadsLimit&) = delete;

private:
    std::unique_lock<std::mutex> turn_;
    PictureSize largest_;
};
