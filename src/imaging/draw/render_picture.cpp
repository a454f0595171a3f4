/*
 * Draws a picture onto a surface's raster: an icon goes through drawIcon with its mask, and any
 * other picture is turned into rows by pictureRows and stretched with the surface's quality and
 * the raster op.
 */
#include "imaging/draw/render_picture.h"

#include "imaging/draw/icon_drawing.h"
#include "imaging/rows/picture_rows.h"

void renderPicture(const Picture& picture, Surface& surface, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, RasterOp op, std::uint32_t compositeBackground) {
    const StretchQuality quality = surface.quality;
    if (width == ownSize) width = picture.width;
    if (height == ownSize) height = picture.height;
    if (picture.icon) {
        drawIcon(*picture.icon, surface.raster, x, y, width, height, quality);
        return;
    }
    const auto rows = pictureRows(picture, compositeBackground, surface.foreground, surface.background);
    // When pictureRows gives nothing, nothing is drawn.
    if (rows) stretchDraw(*rows, surface.raster, x, y, width, height, quality, op);
}
