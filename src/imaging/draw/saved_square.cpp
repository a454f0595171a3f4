/*
 * Turns a square into the bytes of a file of one encoding. encodeSavedSquare starts from the
 * canvas's bitmap file. When the encoding keeps transparency and the picture file may hold some,
 * it decodes the picture and redraws it with straight alpha at each edge it needs; otherwise it
 * encodes the bitmap's rows as they are. An icon always needs the redrawn picture, one square for
 * each size from iconEdges. encodeSquareRaster chooses, for a drawn square, between rows with
 * alpha and the opaque bitmap-file path.
 */
#include "imaging/draw/saved_square.h"

#include <memory>
#include <vector>

#include "imaging/formats/bitmap_file.h"
#include "imaging/draw/clear_square.h"
#include "imaging/encoders/icon_file.h"
#include "imaging/draw/fitted_square.h"

namespace {

EncodedSquare failed(EncodingFailure why) { return {Bytes(), why, 0}; }

// A bitmap file that bitmapRowsOf cannot read fails as Failed.
EncodedSquare encodeBitmapFileRows(ByteView bitmapFile, SquareEncoding encoding, const EncodingChoices& choices) {
    const std::optional<BitmapRows> rows = bitmapRowsOf(bitmapFile);
    if (!rows) return failed(EncodingFailure::Failed);
    return encodeRows(squareRowsOf(*rows), encoding, choices);
}

// The picture of the file, when the encoding needs it drawn anew.
std::unique_ptr<Picture> pictureToRedraw(const SavedSquareSources& sources, SquareEncoding encoding) {
    // Null when the picture file is shorter than a signature or the encoding keeps no
    // transparency, so such encodings never decode the picture.
    if (sources.pictureFile.size < pictureSignatureLength || !keepsTransparency(encoding)) return nullptr;
    const bool icon = encoding == SquareEncoding::Icon;
    const SquareLook look = squareLook(1, sources.fit, sources.decoding, sources.style);
    // Icons redraw whatever the picture's kind; other encodings redraw only when
    // mayHaveTransparency says this look and kind may give transparency.
    if (!icon && !mayHaveTransparency(look, detectPictureKind(sources.pictureFile))) return nullptr;
    return decodePicture(sources.pictureFile, sources.decoding);
}

// The picture drawn as a square of the edge with straight alpha: stretched
// as the work canvas stretches it, or as the fit draws it, on its ground.
std::optional<Raster> redrawnSquare(const Picture& picture, std::int32_t edge, const SavedSquareSources& sources) {
    // A stretch is redrawn by clearSquareOf; a crop or pad is drawn by the fit with alpha kept,
    // then given its ground by layOnGround.
    if (sources.fit.fit == Fit::Stretch) return clearSquareOf(picture, edge, sources.style);
    SquareLook look = squareLook(edge, sources.fit, sources.decoding, sources.style);
    look.keepsAlpha = true;
    std::optional<Raster> square = drawFittedPicture(picture, picture.width, picture.height, look);
    if (square) layOnGround(*square, picture.width, picture.height, look);
    return square;
}

}  // namespace

EncodedSquare encodeSquareRaster(const Raster& square, bool withAlpha, SquareEncoding encoding,
                                 const EncodingChoices& choices) {
    // Alpha rows only when all three hold; any other square goes through a bitmap file, so its
    // bytes match the opaque path's.
    if (withAlpha && keepsTransparency(encoding) && anyTransparent(square)) {
        return encodeRows(squareRowsWithAlpha(square), encoding, choices);
    }
    const Bytes bitmap = encodeBitmapFile(square);
    return encodeBitmapFileRows(bitmap.view(), encoding, choices);
}

EncodedSquare encodeIconOfSquares(std::int32_t edge, const SquareDrawer& drawSquare, const EncodingChoices& choices) {
    // A quality or size limit fails at once as NoQuality, before any size is drawn.
    if (choices.quality || choices.maxBytes) return failed(EncodingFailure::NoQuality);
    std::vector<Raster> images;
    for (const std::int32_t size : iconEdges(edge)) {
        std::optional<Raster> image = drawSquare(size);
        // One size that cannot be drawn fails the whole icon.
        if (!image) return failed(EncodingFailure::Failed);
        images.push_back(std::move(*image));
    }
    Bytes file = encodeIconFile(images);
    if (file.empty()) return failed(EncodingFailure::Failed);
    return {std::move(file), EncodingFailure::None, 0};
}

EncodedSquare encodeSavedSquare(const SavedSquareSources& sources, SquareEncoding encoding,
                                const EncodingChoices& choices) {
    const std::optional<BitmapRows> rows = bitmapRowsOf(sources.bitmapFile);
    if (!rows) return failed(EncodingFailure::Failed);
    const std::unique_ptr<Picture> picture = pictureToRedraw(sources, encoding);
    // drawSquare dereferences picture, so it is called only after picture has been checked
    // non-null.
    const auto drawSquare = [&](std::int32_t edge) { return redrawnSquare(*picture, edge, sources); };
    if (encoding == SquareEncoding::Icon) {
        if (picture) return encodeIconOfSquares(rows->width, drawSquare, choices);
        // Without a picture an icon fails, as NoQuality when a quality or size limit was asked,
        // the same reason encodeIconOfSquares gives for them.
        return failed(choices.quality || choices.maxBytes ? EncodingFailure::NoQuality : EncodingFailure::Failed);
    }
    // No redraw is needed, so the canvas's rows are encoded unchanged.
    if (!picture) return encodeRows(squareRowsOf(*rows), encoding, choices);
    const std::optional<Raster> square = drawSquare(rows->width);
    if (!square) return failed(EncodingFailure::Failed);
    // Even a redrawn square keeps alpha only when some pixel is transparent.
    return encodeSquareRaster(*square, true, encoding, choices);
}
