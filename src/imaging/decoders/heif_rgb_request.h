#pragma once

#include <optional>

#include "imaging/decoders/heif_rgb_planes.h"

// A decode's leave for the program's HEVC decoder to hand libheif RGB
// planes it converted itself (heif_rgb_planes.h) in place of the YCbCr
// ones. The decoder cannot tell an item's colour picture from the
// auxiliary image that holds its alpha, and libheif tells it nothing of
// the file, so the decode that knows gives the leave, per thread, around
// its call into libheif, as the frame limit is given: only for an item
// that is one coded image with no alpha, and with the colours of the
// item's nclx box, which libheif converts by in place of the stream's.
struct HeifRgbRequest {
    std::optional<YcbcrColours> itemColours;  // none when the item has no nclx box

    // The request in force on this thread, if any.
    static std::optional<HeifRgbRequest> inForce();
};

// Puts the request in force on this thread while it lives; the one before
// it comes back after.
class HeifRgbRequestScope {
public:
    explicit HeifRgbRequestScope(const HeifRgbRequest& request);
    ~HeifRgbRequestScope();
    HeifRgbRequestScope(const HeifRgbRequestScope&) = delete;
    HeifRgbRequestScope& operator=(const HeifRgbRequestScope&) = delete;

private:
    const HeifRgbRequest* previous_;
    HeifRgbRequest request_;
};
