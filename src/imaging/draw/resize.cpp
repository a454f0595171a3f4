#include "imaging/draw/resize.h"

#include <functional>

#include "app/working_state.h"
#include "imaging/draw/canvas.h"
#include "imaging/rows/decoded_source.h"
#include "imaging/draw/fitted_square.h"
#include "imaging/rows/stream_or_decode.h"
#include "platform/files.h"

namespace {

// The picture drawn from one read of the file, and let go: a JPEG while it
// is decoded, row by row, without holding the decoded picture.
bool drawOnce(const Text& sourcePath, WorkCanvas& canvas, std::int32_t edge, DecodeOptions decoding) {
    if (sourcePath.empty()) return false;
    const std::optional<Bytes> file = readWholeFile(sourcePath.c_str());
    if (!file) return false;
    const StreamDrawing drawing{[&](const RowSource& rows) { canvas.drawRows(rows, 0, 0, edge, edge); },
                                [&] { canvas.clear(); }};
    const StreamedOrDecoded outcome = streamOrDecode(file->view(), JpegRowsKept::Few, drawing, decoding);
    if (outcome.streamed) return true;
    if (!outcome.picture) return false;
    canvas.drawDecodedPicture(*outcome.picture, 0, 0, edge, edge);
    return true;
}

// The picture of the file drawn as the fit draws it, the square then
// copied onto the canvas as it is.
bool drawFitted(const Text& sourcePath, WorkCanvas& canvas, std::int32_t edge, const FitChoice& fit,
                const DrawingStyle& style) {
    if (sourcePath.empty()) return false;
    const std::optional<Bytes> file = readWholeFile(sourcePath.c_str());
    if (!file) return false;
    const std::optional<Raster> square = drawFittedSquare(file->view(), squareLook(edge, fit, DecodeOptions{}, style));
    if (!square) return false;
    canvas.drawRows(RasterRows(*square), 0, 0, edge, edge);
    return true;
}

// Draws the square with draw on the work canvas in the style and captures it.
bool makeSquare(std::int32_t edge, const DrawingStyle& style, const std::function<bool(WorkCanvas&)>& draw) {
    WorkCanvas& canvas = workCanvas();
    canvas.setStyle(style);
    canvas.setSize(edge, edge);
    bool drawn = false;
    // A square too large for a file image would be drawn for nothing.
    if (canvas.canCapture(edge, edge)) {
        // Every square starts from a clean surface, so nothing of an earlier
        // square shows through a picture that cannot be loaded or is transparent.
        canvas.clear();
        drawn = draw(canvas);
    }
    replaceOutputImage(canvas.capture(edge, edge));
    return drawn;
}

}  // namespace

bool resizeToSquare(const Text& sourcePath, std::int32_t edge, const DrawingStyle& style) {
    return makeSquare(edge, style,
                      [&](WorkCanvas& canvas) { return drawSourceOnCanvas(sourcePath, canvas, edge); });
}

bool resizeToSquareOnce(const Text& sourcePath, std::int32_t edge, const DrawingStyle& style,
                        DecodeOptions decoding) {
    return makeSquare(edge, style,
                      [&](WorkCanvas& canvas) { return drawOnce(sourcePath, canvas, edge, decoding); });
}

bool resizeToSquare(const Text& sourcePath, std::int32_t edge, const FitChoice& fit, const DrawingStyle& style) {
    if (fit.fit == Fit::Stretch) return resizeToSquare(sourcePath, edge, style);
    return makeSquare(edge, style,
                      [&](WorkCanvas& canvas) { return drawFitted(sourcePath, canvas, edge, fit, style); });
}
