#include "cli/webp_shrink_on_load.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "cli/reduced_span.h"
#include "imaging/limits.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/picture_metadata.h"

namespace {

// side x target / drawn, to the nearest pixel, and at least one.
std::int32_t scaledSide(std::int64_t side, std::int64_t target, std::int64_t drawn) {
    return static_cast<std::int32_t>(std::max<std::int64_t>((2 * side * target + drawn) / (2 * drawn), 1));
}

// The scaling of the picture as stored, from that of the picture drawn
// turned a quarter; the library crops from even pixels, which moves the
// region by less than a pixel of the picture.
WebPScaling asStored(WebPScaling scaling, bool turned) {
    if (turned) {
        std::swap(scaling.region.left, scaling.region.top);
        std::swap(scaling.region.width, scaling.region.height);
        std::swap(scaling.width, scaling.height);
    }
    scaling.region.left &= ~1;
    scaling.region.top &= ~1;
    return scaling;
}

}  // namespace

std::optional<WebPScaling> webpScaling(std::int32_t width, std::int32_t height, std::int32_t edge, Fit fit,
                                       FocusPoint focus) {
    const std::int64_t drawn = drawnSide(width, height, fit);
    const std::int64_t target = webpReducedSpan.least(edge);
    if (drawn <= target) return std::nullopt;
    const PictureRegion region = regionDrawn(width, height, fit, focus);
    return WebPScaling{region, scaledSide(region.width, target, drawn), scaledSide(region.height, target, drawn)};
}

std::optional<Raster> drawScaledWebPSquare(ByteView data, const SquareLook& look) {
    // The automatic focus needs the whole picture to find its crop.
    const std::optional<FocusPoint> focus = knownFocus(look.focus);
    if (detectPictureKind(data) != PictureKind::WebP || !focus) return std::nullopt;
    const std::optional<PictureSize> upright = readPictureSize(data);
    if (!upright || !isAcceptedPictureSize(upright->width, upright->height)) return std::nullopt;
    const bool swaps = swapsSides(storedOrientation(data));
    // Kept as stored, a picture that its orientation turns is drawn at its
    // stored size.
    const bool drawnAsStored = swaps && !look.decoding.upright;
    const auto width = static_cast<std::int32_t>(drawnAsStored ? upright->height : upright->width);
    const auto height = static_cast<std::int32_t>(drawnAsStored ? upright->width : upright->height);
    const std::optional<WebPScaling> scaling = webpScaling(width, height, look.edge, look.fit, *focus);
    if (!scaling) return std::nullopt;
    const WebPScaling stored = asStored(*scaling, swaps && look.decoding.upright);
    const std::unique_ptr<Picture> picture =
        decodePictureScaled(data, stored.region, stored.width, stored.height, look.decoding);
    if (!picture) return std::nullopt;
    return drawFittedPicture(*picture, width, height, look);
}
