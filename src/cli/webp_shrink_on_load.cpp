/*
 * Checks the data and focus, derives the drawn sides from the orientation, asks webpScaling for a
 * scaled region, maps it onto the stored pixels, decodes only that, and fits the result into the
 * square.
 */
#include "cli/webp_shrink_on_load.h"

#include <memory>

#include "imaging/limits.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/formats/reduced_decode_geometry.h"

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
    // A 4000x3000 stored picture turned a quarter is 3000x4000 upright; kept as stored, it is
    // drawn 4000 wide and 3000 high.
    const auto width = static_cast<std::int32_t>(drawnAsStored ? upright->height : upright->width);
    const auto height = static_cast<std::int32_t>(drawnAsStored ? upright->width : upright->height);
    const std::optional<WebPScaling> scaling = webpScaling(width, height, look.edge, look.fit, *focus);
    if (!scaling) return std::nullopt;
    // When the decode turns the picture upright, the scaling planned on upright sides is mapped
    // back onto the stored pixels the decoder reads.
    const WebPScaling stored = storedWebPScaling(*scaling, swaps && look.decoding.upright);
    const std::unique_ptr<Picture> picture =
        decodePictureScaled(data, stored.region, stored.width, stored.height, look.decoding);
    if (!picture) return std::nullopt;
    return drawFittedPicture(*picture, width, height, look);
}
