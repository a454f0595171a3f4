#include "imaging/rows/stream_or_decode.h"

#include <optional>
#include <utility>

namespace {

enum class Stream {
    Refused,  // not started: data the decoder refuses, or no memory for the rows kept
    Failed,   // started, and the drawing cleaned after it failed
    Drawn,
};

// Streams the JPEG in data into the drawing, its rows kept as asked; with
// all rows kept, the decoded picture goes to outcome.
Stream streamJpeg(ByteView data, JpegRowsKept kept, const StreamDrawing& drawing, DecodeOptions decoding,
                  StreamedOrDecoded& outcome) {
    JpegRowSource rows(data, kept, decoding);
    if (!rows.start()) return Stream::Refused;
    drawing.drawRows(rows);
    if (!rows.finish()) {
        drawing.clean();
        return Stream::Failed;
    }
    outcome.streamed = true;
    std::optional<Picture> picture = rows.takePicture();
    if (picture) outcome.picture = std::make_shared<const Picture>(std::move(*picture));
    return Stream::Drawn;
}

// Whether the JPEG in data was streamed into the drawing: a JPEG that the
// stream cannot draw, and any other kind, are left to the whole decode.
bool streamedJpeg(ByteView data, JpegRowsKept kept, const StreamDrawing& drawing, DecodeOptions decoding,
                  StreamedOrDecoded& outcome) {
    if (detectPictureKind(data) != PictureKind::Jpeg || !canStreamRows(data, decoding)) return false;
    Stream stream = streamJpeg(data, kept, drawing, decoding, outcome);
    // Too large to be kept whole, it still streams with a few rows.
    if (stream == Stream::Refused && kept == JpegRowsKept::All) {
        stream = streamJpeg(data, JpegRowsKept::Few, drawing, decoding, outcome);
    }
    return stream == Stream::Drawn;
}

}  // namespace

StreamedOrDecoded streamOrDecode(ByteView data, JpegRowsKept kept, const StreamDrawing& drawing,
                                 DecodeOptions decoding) {
    StreamedOrDecoded outcome;
    if (streamedJpeg(data, kept, drawing, decoding, outcome)) return outcome;
    outcome.picture = decodePicture(data, decoding);
    return outcome;
}

StreamedOrDecoded streamOrDecode(PictureSource& source, OpenedPicture& opened, JpegRowsKept kept,
                                 const StreamDrawing& drawing, DecodeOptions decoding) {
    StreamedOrDecoded outcome;
    const std::optional<ByteView> data = source.whole();
    if (!data) return outcome;
    if (streamedJpeg(*data, kept, drawing, decoding, outcome)) return outcome;
    outcome.picture = decodeOpenedPicture(opened, source, decoding);
    return outcome;
}
