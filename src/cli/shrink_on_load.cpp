#include "cli/shrink_on_load.h"

#include <memory>
#include <utility>

#include "imaging/limits.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/formats/reduced_decode_geometry.h"

namespace {

// The size of the pixels as stored, which the reduced decode draws as they
// are: the announced size is the upright one. Nothing when the picture is
// to be turned upright, which the exact decode does.
std::optional<PictureSize> storedSizeToShrink(ByteView data, PictureSize size, DecodeOptions decoding) {
    const Orientation orientation = storedOrientation(data);
    if (orientation == Orientation::AsStored) return size;
    if (decoding.upright) return std::nullopt;
    if (swapsSides(orientation)) std::swap(size.width, size.height);
    return size;
}

}  // namespace

std::optional<ShrinkPlan> planShrunkDecode(ByteView headers, const PictureSize& announced, const SquareLook& look) {
    // The automatic focus needs the whole picture to find its crop.
    const std::optional<FocusPoint> focus = knownFocus(look.focus);
    if (!holdsJpegHeaders(headers) || !focus) return std::nullopt;
    const std::optional<PictureSize> size = storedSizeToShrink(headers, announced, look.decoding);
    if (!size || !isAcceptedPictureSize(size->width, size->height)) return std::nullopt;
    const auto width = static_cast<std::int32_t>(size->width);
    const auto height = static_cast<std::int32_t>(size->height);
    const int denominator = jpegShrinkDenominator(width, height, look.edge, look.fit, *focus);
    // A crop is worth decoding in part even at the full size.
    if (denominator == 1 && look.fit != Fit::Crop) return std::nullopt;
    return ShrinkPlan{width, height, regionDrawn(width, height, look.fit, *focus), denominator};
}

std::optional<std::uint64_t> shrunkSquareBytes(JpegScanlines& stream, const ShrinkPlan& plan, std::int32_t edge) {
    const std::optional<std::uint64_t> decode =
        shrunkJpegBytes(stream, plan.width, plan.height, plan.region, plan.denominator);
    if (!decode) return std::nullopt;
    // The square and the sums of its area stretch, as for any picture.
    return *decode + std::uint64_t(edge) * std::uint64_t(edge) * 8;
}

std::optional<Raster> drawShrunkSquare(JpegInput input, const ShrinkPlan& plan, const SquareLook& look) {
    return drawShrunkSquare(std::make_unique<JpegScanlines>(input, look.decoding.toSrgb), plan, look);
}

std::optional<Raster> drawShrunkSquare(std::unique_ptr<JpegScanlines> stream, const ShrinkPlan& plan,
                                       const SquareLook& look) {
    stream->convertToSrgb(look.decoding.toSrgb);
    const std::unique_ptr<JpegRowSource> rows =
        decodeShrunkJpeg(std::move(stream), plan.width, plan.height, plan.region, plan.denominator);
    if (!rows) return std::nullopt;
    std::optional<Raster> square = drawFittedRows(*rows, plan.width, plan.height, look);
    if (!rows->finish()) return std::nullopt;
    return square;
}

std::optional<Raster> drawShrunkSquare(ByteView data, const PictureSize& announced, const SquareLook& look) {
    const std::optional<ShrinkPlan> plan = planShrunkDecode(data, announced, look);
    if (!plan) return std::nullopt;
    return drawShrunkSquare(JpegInput(data), *plan, look);
}
