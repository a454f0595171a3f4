#include "cli/fitted_square.h"

#include <algorithm>
#include <memory>

#include "imaging/alpha_rows.h"
#include "imaging/clear_square.h"

#include "imaging/canvas.h"
#include "imaging/cropped_rows.h"
#include "imaging/display.h"
#include "imaging/picture.h"
#include "imaging/picture_rows.h"
#include "imaging/render_picture.h"
#include "imaging/stream_or_decode.h"
#include "imaging/stretch.h"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The longer side spans the square; the shorter one keeps the proportion,
// rounded to the nearest pixel and at least one, and is centred.
Placement paddedPlacement(std::int64_t width, std::int64_t height, std::int32_t edge) {
    const auto shorter = [edge](std::int64_t side, std::int64_t longer) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(1, (2 * side * edge + longer) / (2 * longer)));
    };
    if (width >= height) {
        const std::int32_t fitted = shorter(height, width);
        return {0, (edge - fitted) / 2, edge, fitted};
    }
    const std::int32_t fitted = shorter(width, height);
    return {(edge - fitted) / 2, 0, fitted, edge};
}

Placement placementOf(std::int64_t width, std::int64_t height, const SquareLook& look) {
    if (look.fit == Fit::Pad) return paddedPlacement(width, height, look.edge);
    return {0, 0, look.edge, look.edge};
}

void drawRowsPlaced(const RowSource& rows, Raster& square, const Placement& place) {
    stretchDraw(rows, square, place.x, place.y, place.width, place.height, stretchQuality());
}

void drawRowsFitted(const RowSource& rows, Raster& square, const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        stretchDraw(centredSquareOf(rows), square, 0, 0, look.edge, look.edge, stretchQuality());
        return;
    }
    drawRowsPlaced(rows, square, placementOf(rows.width(), rows.height(), look));
}

// What shows where the picture does not cover the square: the work
// canvas's background, or the chosen one when padding.
std::uint32_t paperOf(const SquareLook& look) { return look.fit == Fit::Pad ? look.background : buttonFaceColour(); }

// Transparent pixels are composited onto white, as on the work canvas, or
// onto the background that pads them.
std::uint32_t compositeOf(const SquareLook& look) { return look.fit == Fit::Pad ? look.background : white; }

// The surface colours that two-colour pictures take, as on the work canvas.
Surface canvasSurface(Raster& raster) { return Surface{raster, WorkCanvas::fillColour, buttonFaceColour()}; }

// An icon draws itself with its mask; cropped, it is drawn at its own size
// on the paper first, and that drawing is cropped.
bool drawCroppedIcon(const Picture& picture, Raster& square, const SquareLook& look) {
    std::optional<Raster> own = Raster::create(picture.width, picture.height);
    if (!own) return false;
    own->fill(pixelFromColour(paperOf(look)));
    Surface surface = canvasSurface(*own);
    renderPicture(picture, surface, 0, 0, ownSize, ownSize, RasterOp::Copy, compositeOf(look));
    drawRowsFitted(RasterRows(*own), square, look);
    return true;
}

bool drawDecoded(const Picture& picture, Raster& square, const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        if (picture.icon) return drawCroppedIcon(picture, square, look);
        const Surface colours = canvasSurface(square);
        const auto rows = pictureRows(picture, compositeOf(look), colours.foreground, colours.background);
        if (!rows) return false;
        drawRowsFitted(*rows, square, look);
        return true;
    }
    const Placement place = placementOf(picture.width, picture.height, look);
    Surface surface = canvasSurface(square);
    renderPicture(picture, surface, place.x, place.y, place.width, place.height, RasterOp::Copy, compositeOf(look));
    return true;
}

// Premultiplied rows drawn as the square of a picture of width x height,
// placed as drawRowsFitted places opaque ones.
void drawWithAlphaFitted(const RowSource& rows, std::int64_t width, std::int64_t height, Raster& square,
                         const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        drawKeepingAlpha(centredSquareOf(rows), square, 0, 0, look.edge, look.edge);
        return;
    }
    const Placement place = placementOf(width, height, look);
    drawKeepingAlpha(rows, square, place.x, place.y, place.width, place.height);
}

// The square that keeps transparency: clear where nothing is drawn.
std::optional<Raster> drawKeepingAlpha(ByteView data, const SquareLook& look) {
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    const StreamDrawing drawing{[&](const RowSource& rows) {
                                    drawWithAlphaFitted(OpaqueRows(rows), rows.width(), rows.height(), *square, look);
                                },
                                [&] { square->fill(0); }};
    const StreamedOrDecoded outcome = streamOrDecode(data, JpegRowsKept::Few, drawing, look.decoding);
    if (outcome.streamed) return square;
    if (!outcome.picture) return std::nullopt;
    const std::unique_ptr<RowSource> rows = premultipliedRows(*outcome.picture);
    if (!rows) return std::nullopt;
    drawWithAlphaFitted(*rows, rows->width(), rows->height(), *square, look);
    straightenAlpha(*square);
    return square;
}

}  // namespace

std::optional<Raster> drawFittedSquare(ByteView data, const SquareLook& look) {
    if (look.keepsAlpha) return drawKeepingAlpha(data, look);
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    const std::uint32_t paper = pixelFromColour(paperOf(look));
    square->fill(paper);
    // What a failed stream drew goes; the whole decode may still read it.
    const StreamDrawing drawing{[&](const RowSource& rows) { drawRowsFitted(rows, *square, look); },
                                [&] { square->fill(paper); }};
    const StreamedOrDecoded outcome = streamOrDecode(data, JpegRowsKept::Few, drawing, look.decoding);
    if (outcome.streamed) return square;
    if (outcome.picture && drawDecoded(*outcome.picture, *square, look)) return square;
    return std::nullopt;
}

std::optional<Raster> drawFittedRows(const RowSource& rows, std::int64_t width, std::int64_t height,
                                     const SquareLook& look) {
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    if (look.keepsAlpha) {
        drawWithAlphaFitted(OpaqueRows(rows), width, height, *square, look);
        return square;
    }
    square->fill(pixelFromColour(paperOf(look)));
    if (look.fit == Fit::Crop) {
        drawRowsFitted(rows, *square, look);
    } else {
        drawRowsPlaced(rows, *square, placementOf(width, height, look));
    }
    return square;
}

std::optional<Raster> drawFittedPicture(const Picture& picture, std::int64_t width, std::int64_t height,
                                        const SquareLook& look) {
    if (look.keepsAlpha) {
        const std::unique_ptr<RowSource> rows = premultipliedRows(picture);
        std::optional<Raster> square = rows ? Raster::create(look.edge, look.edge) : std::nullopt;
        if (!square) return std::nullopt;
        drawWithAlphaFitted(*rows, width, height, *square, look);
        straightenAlpha(*square);
        return square;
    }
    const auto rows = pictureRows(picture, compositeOf(look), WorkCanvas::fillColour, buttonFaceColour());
    if (!rows) return std::nullopt;
    return drawFittedRows(*rows, width, height, look);
}
