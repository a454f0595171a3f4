#include "imaging/draw/fitted_square.h"

#include <algorithm>
#include <memory>

#include "imaging/rows/alpha_rows.h"
#include "imaging/draw/attention.h"
#include "imaging/draw/blurred_ground.h"
#include "imaging/draw/canvas.h"
#include "imaging/draw/clear_square.h"
#include "imaging/rows/cropped_rows.h"
#include "imaging/picture.h"
#include "imaging/rows/picture_rows.h"
#include "imaging/draw/render_picture.h"
#include "imaging/rows/stream_or_decode.h"
#include "imaging/draw/stretch.h"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

bool padded(const SquareLook& look) { return look.fit == Fit::Pad; }
bool onBlur(const SquareLook& look) { return padded(look) && look.ground.kind == PadGround::Kind::Blur; }

// The automatic focus of the rows for a crop of the share, found on a small
// copy of them; nothing when they can be read only once.
std::optional<FocusPoint> attentionOf(const RowSource& rows, double share) {
    if (rows.needsRowsInOrder()) return std::nullopt;
    const std::optional<Raster> sample = attentionSample(rows);
    if (!sample) return std::nullopt;
    return attentionFocus(*sample, share);
}

// The rows' part that a crop draws; nothing when its focus cannot be found.
std::optional<CroppedRows> croppedPart(const RowSource& rows, const SquareLook& look) {
    std::optional<FocusPoint> focus = knownFocus(look.focus);
    if (!focus) focus = attentionOf(rows, look.focus.share);
    if (!focus) return std::nullopt;
    const PictureRegion part = regionDrawn(rows.width(), rows.height(), Fit::Crop, *focus, look.focus.share);
    return CroppedRows(rows, part.left, part.top, part.width, part.height);
}

PictureRegion placementOf(std::int64_t width, std::int64_t height, const SquareLook& look) {
    if (padded(look)) return paddedPlacement(width, height, look.edge);
    return {0, 0, look.edge, look.edge};
}

void drawRowsPlaced(const RowSource& rows, Raster& square, const PictureRegion& place, const SquareLook& look) {
    stretchDraw(rows, square, place.left, place.top, place.width, place.height, look.style.quality);
}

// Draws the rows of a width x height picture; false when a crop's focus
// cannot be found.
bool drawRowsFitted(const RowSource& rows, std::int64_t width, std::int64_t height, Raster& square,
                    const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        const std::optional<CroppedRows> part = croppedPart(rows, look);
        if (!part) return false;
        stretchDraw(*part, square, 0, 0, look.edge, look.edge, look.style.quality);
        return true;
    }
    const PictureRegion place = placementOf(width, height, look);
    drawRowsPlaced(rows, square, place, look);
    if (onBlur(look)) blurBandsAround(square, place);
    return true;
}

// What shows where the picture does not cover the square: the work
// canvas's background, or the pad's colour (white under a clear or blurred
// ground, which the square cannot hold or which comes later).
std::uint32_t paperOf(const SquareLook& look) {
    if (!padded(look)) return look.style.paper;
    return look.ground.kind == PadGround::Kind::Colour ? look.ground.colour : white;
}

// Transparent pixels are composited onto white, as on the work canvas, or
// onto the colour that pads them.
std::uint32_t compositeOf(const SquareLook& look) { return padded(look) ? paperOf(look) : white; }

// The surface colours that two-colour pictures take, as on the work canvas.
Surface canvasSurface(Raster& raster, const SquareLook& look) {
    return Surface{raster, WorkCanvas::fillColour, look.style.paper, look.style.quality};
}

// An icon draws itself with its mask, so a crop of one is drawn at its own
// size on the paper first, and that drawing is cropped.
bool drawCroppedIcon(const Picture& picture, Raster& square, const SquareLook& look) {
    std::optional<Raster> own = Raster::create(picture.width, picture.height);
    if (!own) return false;
    own->fill(pixelFromColour(paperOf(look)));
    Surface surface = canvasSurface(*own, look);
    renderPicture(picture, surface, 0, 0, ownSize, ownSize, RasterOp::Copy, compositeOf(look));
    return drawRowsFitted(RasterRows(*own), own->width(), own->height(), square, look);
}

bool drawDecoded(const Picture& picture, Raster& square, const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        if (picture.icon) return drawCroppedIcon(picture, square, look);
        const Surface colours = canvasSurface(square, look);
        const auto rows = pictureRows(picture, compositeOf(look), colours.foreground, colours.background);
        return rows && drawRowsFitted(*rows, rows->width(), rows->height(), square, look);
    }
    const PictureRegion place = placementOf(picture.width, picture.height, look);
    Surface surface = canvasSurface(square, look);
    renderPicture(picture, surface, place.left, place.top, place.width, place.height, RasterOp::Copy,
                  compositeOf(look));
    if (onBlur(look)) blurBandsAround(square, place);
    return true;
}

// Premultiplied rows drawn as the square of a picture of width x height,
// placed as drawRowsFitted places opaque ones.
bool drawWithAlphaFitted(const RowSource& rows, std::int64_t width, std::int64_t height, Raster& square,
                         const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        const std::optional<CroppedRows> part = croppedPart(rows, look);
        if (!part) return false;
        drawKeepingAlpha(*part, square, 0, 0, look.edge, look.edge, look.style.quality);
        return true;
    }
    const PictureRegion place = placementOf(width, height, look);
    drawKeepingAlpha(rows, square, place.left, place.top, place.width, place.height, look.style.quality);
    return true;
}

// The picture file a square is drawn from: its bytes, or its opening
// where a caller has read its headers already, so that its decode goes on
// from there.
struct FileToDraw {
    ByteView bytes;
    PictureSource* source = nullptr;
    OpenedPicture* opened = nullptr;
};

std::unique_ptr<Picture> decodeWhole(const FileToDraw& file, DecodeOptions decoding) {
    if (file.opened == nullptr) return decodePicture(file.bytes, decoding);
    return decodeOpenedPicture(*file.opened, *file.source, decoding);
}

// A JPEG is drawn while it decodes, unless the automatic focus must see
// the whole picture before the crop can be drawn.
StreamedOrDecoded drawnOrDecoded(const FileToDraw& file, const StreamDrawing& drawing, const SquareLook& look) {
    if (look.fit == Fit::Crop && !knownFocus(look.focus)) {
        return {false, std::shared_ptr<const Picture>(decodeWhole(file, look.decoding))};
    }
    if (file.opened == nullptr) return streamOrDecode(file.bytes, JpegRowsKept::Few, drawing, look.decoding);
    return streamOrDecode(*file.source, *file.opened, JpegRowsKept::Few, drawing, look.decoding);
}

// The square that keeps transparency: clear where nothing is drawn.
std::optional<Raster> drawKeepingAlpha(const FileToDraw& file, const SquareLook& look) {
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    const StreamDrawing drawing{[&](const RowSource& rows) {
                                    drawWithAlphaFitted(OpaqueRows(rows), rows.width(), rows.height(), *square, look);
                                },
                                [&] { square->fill(0); }};
    const StreamedOrDecoded outcome = drawnOrDecoded(file, drawing, look);
    if (outcome.streamed) return square;
    if (!outcome.picture) return std::nullopt;
    const std::unique_ptr<RowSource> rows = premultipliedRows(*outcome.picture, look.style.paper);
    if (!rows || !drawWithAlphaFitted(*rows, rows->width(), rows->height(), *square, look)) return std::nullopt;
    straightenAlpha(*square);
    return square;
}

// The square of the file, its transparency kept or laid on the paper.
std::optional<Raster> drawFileFitted(const FileToDraw& file, const SquareLook& look) {
    if (look.keepsAlpha) return drawKeepingAlpha(file, look);
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    const std::uint32_t paper = pixelFromColour(paperOf(look));
    square->fill(paper);
    // What a failed stream drew goes; the whole decode may still read it.
    const StreamDrawing drawing{[&](const RowSource& rows) {
                                    drawRowsFitted(rows, rows.width(), rows.height(), *square, look);
                                },
                                [&] { square->fill(paper); }};
    const StreamedOrDecoded outcome = drawnOrDecoded(file, drawing, look);
    if (outcome.streamed) return square;
    if (outcome.picture && drawDecoded(*outcome.picture, *square, look)) return square;
    return std::nullopt;
}

}  // namespace

SquareLook squareLook(std::int32_t edge, const FitChoice& choice, DecodeOptions decoding, const DrawingStyle& style) {
    SquareLook look;
    look.edge = edge;
    look.fit = choice.fit;
    look.focus = choice.focus;
    look.ground = choice.ground;
    look.decoding = decoding;
    look.style = style;
    return look;
}

std::optional<Raster> drawFittedSquare(ByteView data, const SquareLook& look) {
    return drawFileFitted(FileToDraw{data}, look);
}

std::optional<Raster> drawFittedSquare(PictureSource& source, OpenedPicture& opened, const SquareLook& look) {
    return drawFileFitted(FileToDraw{source.bytes(), &source, &opened}, look);
}

std::optional<Raster> drawFittedRows(const RowSource& rows, std::int64_t width, std::int64_t height,
                                     const SquareLook& look) {
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    if (look.keepsAlpha) {
        if (!drawWithAlphaFitted(OpaqueRows(rows), width, height, *square, look)) return std::nullopt;
        return square;
    }
    square->fill(pixelFromColour(paperOf(look)));
    if (!drawRowsFitted(rows, width, height, *square, look)) return std::nullopt;
    return square;
}

std::optional<Raster> drawFittedPicture(const Picture& picture, std::int64_t width, std::int64_t height,
                                        const SquareLook& look) {
    if (look.keepsAlpha) {
        const std::unique_ptr<RowSource> rows = premultipliedRows(picture, look.style.paper);
        std::optional<Raster> square = rows ? Raster::create(look.edge, look.edge) : std::nullopt;
        if (!square || !drawWithAlphaFitted(*rows, width, height, *square, look)) return std::nullopt;
        straightenAlpha(*square);
        return square;
    }
    const auto rows = pictureRows(picture, compositeOf(look), WorkCanvas::fillColour, look.style.paper);
    if (!rows) return std::nullopt;
    return drawFittedRows(*rows, width, height, look);
}

bool mayHaveTransparency(const SquareLook& look, PictureKind kind) {
    if (!padded(look)) return mayBeTransparent(kind);
    return look.ground.kind == PadGround::Kind::Clear;
}

void layOnGround(Raster& square, std::int64_t width, std::int64_t height, const SquareLook& look) {
    if (!padded(look) || look.ground.kind == PadGround::Kind::Clear) return;
    compositeOnto(square, paperOf(look));
    if (onBlur(look)) blurBandsAround(square, placementOf(width, height, look));
}
