// The HEIF gate against what libheif then decodes: whenever the gate lets
// a file through, no picture libheif hands back is larger than the gate
// allowed, and libde265 makes no frame larger than the sequence parameter
// set, as the program's HEVC decoder reads it, allowed. Either would be a
// disagreement between the program's reading of the bytes and the
// libraries', and stops the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "imaging/decoders/decoders.h"
#include "imaging/decoders/heif_canvas.h"
#include "imaging/decoders/heif_items.h"
#include "imaging/decoders/hevc_decoder.h"

namespace {

bool fitsEitherWay(std::int64_t width, std::int64_t height, PictureSize bound) {
    return (width <= bound.width && height <= bound.height) || (width <= bound.height && height <= bound.width);
}

[[noreturn]] void disagreement(const char* what) {
    std::fprintf(stderr, "the gate and the libraries disagree: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView file{data, size};
    const std::optional<HeifItems> items = readHeifItems(file);
    const std::optional<PictureSize> allowed = items ? largestHeifCanvas(*items) : std::nullopt;
    const std::uint64_t framesBefore = hevcFramesBeyondTheirSps();
    const std::optional<Picture> picture = decodeHeif(file);
    if (hevcFramesBeyondTheirSps() != framesBefore) disagreement("libde265 made a frame its SPS did not allow");
    if (picture && !(allowed && fitsEitherWay(picture->width, picture->height, *allowed))) {
        disagreement("libheif decoded a picture larger than the gate allowed");
    }
    return 0;
}
