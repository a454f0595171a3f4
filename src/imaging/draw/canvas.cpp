/*
 * Implements the work canvas as a raster surface that is rebuilt only when it is next needed,
 * together with the drawing and capture calls that go through it. setSize only records the clamped
 * size and marks the surface stale. currentSurface is reached by clear, by every draw and by
 * capture. It rebuilds the surface filled with the style's paper and copies the old top-left part
 * onto it. Draws wrap the surface with the fill colour, paper and stretch quality for
 * renderPicture or stretchDraw. capture encodes the surface itself, or a stretched copy, as a
 * bitmap file image.
 */
#include "imaging/draw/canvas.h"

#include <algorithm>

#include "imaging/formats/bitmap_file.h"
#include "imaging/draw/render_picture.h"
#include "imaging/draw/stretch.h"

namespace {

// Transparent picture pixels are composited onto this colour, whatever the style's paper is.
constexpr std::uint32_t compositeBackground = 0xFFFFFF;  // white

std::optional<Raster> surfaceOfBackground(std::int32_t width, std::int32_t height, std::uint32_t background) {
    // A side of 0 still gives a 1 x 1 surface, as surfaceWidth and surfaceHeight assume; a failed
    // create gives nothing, which callers see as a null surface.
    std::optional<Raster> surface = Raster::create(std::max(width, 1), std::max(height, 1));
    if (surface) surface->fill(pixelFromColour(background));
    return surface;
}

RasterOp rasterOpOf(std::optional<std::int32_t> copyMode) {
    // Only modes 1 to 5 are cast to RasterOp; 0, 6 or a negative mode falls back to a plain copy.
    if (copyMode && *copyMode >= 1 && *copyMode <= 5) return static_cast<RasterOp>(*copyMode);
    return RasterOp::Copy;
}

// A captured side: the surface's own, a percentage of it, or as asked.
std::int64_t captureSide(std::int32_t asked, std::int32_t surfaceSide) {
    if (asked == 0) return surfaceSide;
    if (asked > 0) return asked;
    // Percentages below 10 are raised to 10: -5 on a 48-wide surface gives (480 + 50) / 100 = 5,
    // and -50 gives 24.
    const std::int64_t percent = std::max<std::int64_t>(-std::int64_t(asked), 10);
    return (surfaceSide * percent + 50) / 100;  // halves round up
}

// Whether a bitmap file image of width x height fits one block, checked
// before anything of that size is made.
bool bitmapFileFits(std::int64_t width, std::int64_t height) {
    // Each row takes 3 bytes per pixel, padded to a multiple of 4: width 5 gives (15 + 3) / 4 * 4
    // = 16.
    const std::int64_t rowLength = (3 * width + 3) / 4 * 4;
    // Comparing height with a quotient, rather than multiplying it by rowLength, keeps the check
    // itself from overflowing.
    return height <= (INT32_MAX - 54) / rowLength;
}

}  // namespace

// The first surface is made at the first use, of the style given by then.
WorkCanvas::WorkCanvas(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

void WorkCanvas::setSize(std::int32_t width, std::int32_t height) {
    // Clamping comes before the comparison, so a request that clamps to the current size marks
    // nothing.
    width = std::clamp(width, 0, maxSize);
    height = std::clamp(height, 0, maxSize);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Only marks the surface; the raster is replaced at the next currentSurface call.
    resized_ = true;
}

Raster* WorkCanvas::currentSurface() {
    if (resized_) {
        // Cleared before the create, so a failed create leaves the surface null until the next
        // size change rather than being retried on every call.
        resized_ = false;
        std::optional<Raster> replacement = surfaceOfBackground(width_, height_, style_.paper);
        // The old drawing is kept on the new surface, and the rest shows the paper of the style
        // given by now.
        if (replacement && surface_) replacement->copyTopLeftFrom(*surface_);
        surface_ = std::move(replacement);
    }
    return surface_ ? &*surface_ : nullptr;
}

const Raster* WorkCanvas::surface() { return currentSurface(); }

void WorkCanvas::clear() {
    if (Raster* surface = currentSurface()) surface->fill(pixelFromColour(style_.paper));
}

bool WorkCanvas::canCapture(std::int32_t width, std::int32_t height) const {
    const std::int64_t targetWidth = captureSide(width, surfaceWidth());
    // surfaceWidth and surfaceHeight equal the sides the surface would have, so the check needs no
    // surface to be made.
    const std::int64_t targetHeight = captureSide(height, surfaceHeight());
    return targetWidth > 0 && targetHeight > 0 && bitmapFileFits(targetWidth, targetHeight);
}

void WorkCanvas::drawPicture(PictureHandle handle, std::int32_t left, std::int32_t top,
                             std::optional<std::int32_t> width, std::optional<std::int32_t> height,
                             std::optional<std::int32_t> copyMode) {
    const Picture* picture = registeredPicture(handle);
    if (picture != nullptr) {
        render(*picture, left, top, width.value_or(ownSize), height.value_or(ownSize), rasterOpOf(copyMode));
    }
}

void WorkCanvas::drawDecodedPicture(const Picture& picture, std::int32_t left, std::int32_t top,
                                    std::int32_t width, std::int32_t height) {
    render(picture, left, top, width, height, RasterOp::Copy);
}

void WorkCanvas::render(const Picture& picture, std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height, RasterOp op) {
    Raster* raster = currentSurface();
    if (raster == nullptr) return;
    // The surface is built from the current style on each call, so a setStyle between draws holds
    // from the next draw.
    Surface surface{*raster, fillColour, style_.paper, style_.quality};
    renderPicture(picture, surface, left, top, width, height, op, compositeBackground);
}

void WorkCanvas::drawRows(const RowSource& rows, std::int32_t left, std::int32_t top, std::int32_t width,
                          std::int32_t height) {
    if (Raster* raster = currentSurface()) stretchDraw(rows, *raster, left, top, width, height, style_.quality);
}

Bytes WorkCanvas::capture(std::int32_t width, std::int32_t height) {
    // Checked first from the stored sizes, so an impossible capture makes no surface.
    if (!canCapture(width, height)) return Bytes();
    const Raster* surface = currentSurface();
    if (surface == nullptr) return Bytes();
    const std::int64_t targetWidth = captureSide(width, surface->width());
    const std::int64_t targetHeight = captureSide(height, surface->height());
    // At the surface's own size the image is encoded with no stretch.
    if (targetWidth == surface->width() && targetHeight == surface->height()) return encodeBitmapFile(*surface);
    const std::optional<Raster> stretched =
        stretchToSize(RasterRows(*surface), static_cast<std::int32_t>(targetWidth),
                      static_cast<std::int32_t>(targetHeight), style_.quality);
    return stretched ? encodeBitmapFile(*stretched) : Bytes();
}

WorkCanvas& workCanvas() {
    // Made at the first call; no raster exists until something draws, clears or captures.
    static WorkCanvas canvas(48, 32);
    return canvas;
}
