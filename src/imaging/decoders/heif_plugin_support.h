#pragma once

// What the program's libheif decoders share: their answers to libheif, the
// ownership of the images they hand back, and the colour description those
// images carry.

#include <cstdint>
#include <memory>

#include <libheif/heif.h>

namespace heif_plugin {

inline heif_error success() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }

inline heif_error failure(heif_error_code code, const char* message) {
    return {code, heif_suberror_Unspecified, message};
}

struct ImageReleaser {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using Image = std::unique_ptr<heif_image, ImageReleaser>;

// The coded stream's colour description (its primaries, transfer and
// matrix codes and range), which libheif's conversion to RGB follows. A
// code libheif does not know stays unspecified.
struct ColourDescription {
    std::uint16_t primaries = 2;  // unspecified
    std::uint16_t transfer = 2;
    std::uint16_t matrix = 2;
    bool fullRange = false;
};

void describeColours(const ColourDescription& colours, heif_image* image);

}  // namespace heif_plugin
