#include "cli/fitted_square.h"

#include <algorithm>

#include "imaging/canvas.h"
#include "imaging/display.h"
#include "imaging/picture.h"
#include "imaging/picture_rows.h"
#include "imaging/render_picture.h"
#include "imaging/jpeg_row_source.h"
#include "imaging/stretch.h"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

// A rectangle of a row source as a row source of its own.
class CroppedRows : public RowSource {
public:
    CroppedRows(const RowSource& source, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height)
        : source_(source), left_(left), top_(top), width_(width), height_(height) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override {
        source_.fetchRow(y + top_, x + left_, count, out);
    }
    PixelRow rowInPlace(std::int32_t y) const override {
        PixelRow row = source_.rowInPlace(y + top_);
        if (row.bytes != nullptr) row.bytes += static_cast<std::size_t>(left_) * row.bytesPerPixel;
        return row;
    }

private:
    const RowSource& source_;
    std::int32_t left_;
    std::int32_t top_;
    std::int32_t width_;
    std::int32_t height_;
};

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

CroppedRows centredSquareOf(const RowSource& rows) {
    const std::int32_t side = std::min(rows.width(), rows.height());
    return CroppedRows(rows, (rows.width() - side) / 2, (rows.height() - side) / 2, side, side);
}

void drawRowsFitted(const RowSource& rows, Raster& square, const SquareLook& look) {
    if (look.fit == Fit::Crop) {
        stretchDraw(centredSquareOf(rows), square, 0, 0, look.edge, look.edge, stretchQuality());
        return;
    }
    const Placement place = placementOf(rows.width(), rows.height(), look);
    stretchDraw(rows, square, place.x, place.y, place.width, place.height, stretchQuality());
}

// What shows where the picture does not cover the square: the work
// canvas's background, or the chosen one when padding.
std::uint32_t paperOf(const SquareLook& look) { return look.fit == Fit::Pad ? look.background : buttonFaceColour(); }

// Transparent pixels are composited onto white, as on the work canvas, or
// onto the background that pads them.
std::uint32_t compositeOf(const SquareLook& look) { return look.fit == Fit::Pad ? look.background : white; }

// The surface colours that two-colour pictures take, as on the work canvas.
Surface canvasSurface(Raster& raster) { return Surface{raster, WorkCanvas::fillColour, buttonFaceColour()}; }

// A JPEG drawn while it is decoded, as the work canvas draws it; false when
// the stream cannot draw it.
bool drawStreamedJpeg(ByteView data, Raster& square, const SquareLook& look) {
    if (detectPictureKind(data) != PictureKind::Jpeg || !canStreamRows(data, look.decoding)) return false;
    JpegRowSource rows(data, JpegRowsKept::Few, look.decoding);
    if (!rows.start()) return false;
    drawRowsFitted(rows, square, look);
    return rows.finish();
}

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

bool drawDecoded(ByteView data, Raster& square, const SquareLook& look) {
    const std::unique_ptr<Picture> picture = decodePicture(data, look.decoding);
    if (!picture) return false;
    if (look.fit == Fit::Crop) {
        if (picture->icon) return drawCroppedIcon(*picture, square, look);
        const Surface colours = canvasSurface(square);
        const auto rows = pictureRows(*picture, compositeOf(look), colours.foreground, colours.background);
        if (!rows) return false;
        drawRowsFitted(*rows, square, look);
        return true;
    }
    const Placement place = placementOf(picture->width, picture->height, look);
    Surface surface = canvasSurface(square);
    renderPicture(*picture, surface, place.x, place.y, place.width, place.height, RasterOp::Copy, compositeOf(look));
    return true;
}

}  // namespace

std::optional<Raster> drawFittedSquare(ByteView data, const SquareLook& look) {
    std::optional<Raster> square = Raster::create(look.edge, look.edge);
    if (!square) return std::nullopt;
    const std::uint32_t paper = pixelFromColour(paperOf(look));
    square->fill(paper);
    if (drawStreamedJpeg(data, *square, look)) return square;
    // What a failed stream drew goes; the whole decode may still read it.
    square->fill(paper);
    if (drawDecoded(data, *square, look)) return square;
    return std::nullopt;
}
