#include "imaging/resize.h"

#include "app/working_state.h"
#include "imaging/canvas.h"
#include "imaging/decoded_source.h"
#include "imaging/stream_or_decode.h"
#include "platform/files.h"

namespace {

using DrawSource = bool (*)(const Text& sourcePath, WorkCanvas& canvas, std::int32_t edge);

// The picture drawn from one read of the file, and let go: a JPEG while it
// is decoded, row by row, without holding the decoded picture.
bool drawOnce(const Text& sourcePath, WorkCanvas& canvas, std::int32_t edge) {
    if (sourcePath.empty()) return false;
    const std::optional<Bytes> file = readWholeFile(sourcePath.c_str());
    if (!file) return false;
    const StreamDrawing drawing{[&](const RowSource& rows) { canvas.drawRows(rows, 0, 0, edge, edge); },
                                [&] { canvas.clear(); }};
    const StreamedOrDecoded outcome = streamOrDecode(file->view(), JpegRowsKept::Few, drawing);
    if (outcome.streamed) return true;
    if (!outcome.picture) return false;
    canvas.drawDecodedPicture(*outcome.picture, 0, 0, edge, edge);
    return true;
}

bool makeSquare(const Text& sourcePath, std::int32_t edge, DrawSource draw) {
    WorkCanvas& canvas = workCanvas();
    canvas.setSize(edge, edge);
    bool drawn = false;
    // A square too large for a file image would be drawn for nothing.
    if (canvas.canCapture(edge, edge)) {
        // Every square starts from a clean surface, so nothing of an earlier
        // square shows through a picture that cannot be loaded or is transparent.
        canvas.clear();
        drawn = draw(sourcePath, canvas, edge);
    }
    replaceOutputImage(canvas.capture(edge, edge));
    return drawn;
}

}  // namespace

bool resizeToSquare(const Text& sourcePath, std::int32_t edge) {
    return makeSquare(sourcePath, edge, drawSourceOnCanvas);
}

bool resizeToSquareOnce(const Text& sourcePath, std::int32_t edge) {
    return makeSquare(sourcePath, edge, drawOnce);
}
