#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/byte_view.h"
#include "imaging/draw/fitted_square.h"
#include "imaging/formats/jpeg_shrunk_decode.h"
#include "imaging/formats/picture_size.h"
#include "imaging/raster.h"

// A reduced decode of a JPEG for its square: the picture's size as stored,
// the part of it drawn, and the denominator (jpegShrinkDenominator).
struct ShrinkPlan {
    std::int32_t width = 0;
    std::int32_t height = 0;
    PictureRegion region;
    int denominator = 1;
};

// The reduced decode of the JPEG whose start is headers (every marker before
// the first scan, or the whole file) and whose headers announce size (the
// upright size). Nothing when headers holds no JPEG's markers, the picture
// is to be turned upright, its crop waits for the automatic focus, or it is
// neither cropped nor large enough to be decoded smaller: the exact decode
// then makes the square.
std::optional<ShrinkPlan> planShrunkDecode(ByteView headers, const PictureSize& announced, const SquareLook& look);

// The memory that the planned decode and its square take at most; nothing
// when the decoder would refuse the file.
std::optional<std::uint64_t> shrunkSquareBytes(JpegScanlines& stream, const ShrinkPlan& plan, std::int32_t edge);

// The square of the JPEG in input drawn from the planned decode, its
// colours converted as the look's decoding asks; cropped, only the crop's
// square is decoded, at the full size too. Nothing when the decode fails:
// the exact decode then makes the square, and tells what is wrong with the
// file.
std::optional<Raster> drawShrunkSquare(JpegInput input, const ShrinkPlan& plan, const SquareLook& look);
// The same from the stream of the JPEG's opening, which shrunkSquareBytes
// has set to the plan's reduction.
std::optional<Raster> drawShrunkSquare(std::unique_ptr<JpegScanlines> stream, const ShrinkPlan& plan,
                                       const SquareLook& look);

// Both of the above for a JPEG in memory.
std::optional<Raster> drawShrunkSquare(ByteView data, const PictureSize& announced, const SquareLook& look);
