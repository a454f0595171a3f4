#pragma once

// A decoded HEIC picture turned from 8-bit YCbCr planes into 8-bit red,
// green and blue planes, split over the worker pool, with exactly the
// arithmetic libheif 1.15 uses for the same step. libheif makes that
// conversion itself, on one thread, as soon as a decoder hands it a
// YCbCr picture and before it applies the item's turns, mirror and crop;
// asking it for YCbCr does not avoid it (it goes to RGB and back). So the
// program's HEVC decoder, when a decode asks for it (HeifRgbRequest) and
// the picture is one whose conversion this file reproduces, hands libheif
// RGB planes instead, and libheif takes them as they are.
//
// Reproduced exactly: 8-bit samples in 4:2:0, 4:2:2 or 4:4:4, each pixel
// taking the chroma sample whose block holds it (no filtering), with the
// matrix of BT.709 (1), BT.601 (5, 6) or an unspecified one (2, which
// libheif takes for BT.601), full or limited range. libheif computes in
// single-precision floats; so does this, term by term in the same order,
// which holds only where floats are evaluated as floats
// (FLT_EVAL_METHOD 0) and products are not fused into additions (the
// program is built with -ffp-contract=off). Anything else is left to
// libheif.

#include <cstddef>
#include <cstdint>
#include <optional>

// The colour description libheif converts by: the item's nclx box where it
// has one, else the coded stream's.
struct YcbcrColours {
    std::uint16_t matrix = 2;  // an nclx matrix code
    bool fullRange = true;
};

// One plane's samples, read only: rows of width bytes, stride apart.
struct PlaneView {
    const std::uint8_t* rows = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t stride = 0;
};

// One plane to write, of the picture's size.
struct PlaneTarget {
    std::uint8_t* rows = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t stride = 0;
};

struct YcbcrPlanes {
    PlaneView luma, cb, cr;
    int chromaShiftX = 1;  // 4:2:0 and 4:2:2 halve the chroma across, 4:4:4 does not
    int chromaShiftY = 1;  // 4:2:0 halves it down too
};

struct RgbPlanes {
    PlaneTarget red, green, blue;
};

// Whether the colours are ones this conversion reproduces.
bool convertsExactly(const YcbcrColours& colours);

// Fills the RGB planes from the YCbCr ones, the luma plane's size. False,
// with nothing read out of bounds, when the colours are not reproduced or
// a plane's size or stride does not fit the picture.
bool convertToRgbPlanes(const YcbcrPlanes& from, const YcbcrColours& colours, const RgbPlanes& to);
