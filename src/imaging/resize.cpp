#include "imaging/resize.h"

#include <functional>

#include "app/working_state.h"
#include "imaging/canvas.h"
#include "imaging/decoded_source.h"
#include "imaging/picture.h"
#include "imaging/jpeg_row_source.h"
#include "platform/files.h"

namespace {

// A JPEG is drawn while it is decoded, row by row: the same pixels as
// loading it and drawing the picture, without holding the decoded picture.
// False when the source is no JPEG or the stream could not draw it; the
// surface is then clean again.
bool drawStreamedJpeg(const Text& sourcePath, WorkCanvas& canvas, std::int32_t edge, DecodeOptions decoding) {
    if (sourcePath.empty() || edge <= 0) return false;
    const std::optional<Bytes> file = readWholeFile(sourcePath.c_str());
    if (!file || detectPictureKind(file->view()) != PictureKind::Jpeg || !canStreamRows(file->view(), decoding)) {
        return false;
    }
    JpegRowSource rows(file->view(), JpegRowsKept::Few, decoding);
    if (!rows.start()) return false;
    canvas.drawRows(rows, 0, 0, edge, edge);
    if (rows.finish()) return true;
    canvas.clear();
    return false;
}

// Loads the picture, draws it and lets it go.
bool drawLoadedPicture(const Text& sourcePath, WorkCanvas& canvas, std::int32_t edge, DecodeOptions decoding) {
    const PictureHandle handle = loadPicture(sourcePath, decoding);
    canvas.drawPicture(handle, 0, 0, edge, edge);
    releasePicture(handle);
    return handle != 0;
}

// Draws the square with draw on the work canvas and captures it.
bool makeSquare(std::int32_t edge, const std::function<bool(WorkCanvas&)>& draw) {
    WorkCanvas& canvas = workCanvas();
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

bool resizeToSquare(const Text& sourcePath, std::int32_t edge) {
    return makeSquare(edge, [&](WorkCanvas& canvas) { return drawSourceOnCanvas(sourcePath, canvas, edge); });
}

bool resizeToSquareOnce(const Text& sourcePath, std::int32_t edge, DecodeOptions decoding) {
    return makeSquare(edge, [&](WorkCanvas& canvas) {
        return drawStreamedJpeg(sourcePath, canvas, edge, decoding) ||
               drawLoadedPicture(sourcePath, canvas, edge, decoding);
    });
}
