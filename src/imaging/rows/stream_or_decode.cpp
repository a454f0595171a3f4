#include "imaging/rows/stream_or_decode.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

enum class Stream {
    Refused,  // not started: data the decoder refuses, or no memory for the rows kept
    Failed,   // started, and the drawing cleaned after it failed
    Drawn,
};

// Streams the JPEG's rows into the drawing; with all rows kept, the
// decoded picture goes to outcome.
Stream streamJpeg(JpegRowSource& rows, const StreamDrawing& drawing, StreamedOrDecoded& outcome) {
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
    JpegRowSource rows(data, kept, decoding);
    Stream stream = streamJpeg(rows, drawing, outcome);
    // Too large to be kept whole, it still streams with a few rows.
    if (stream == Stream::Refused && kept == JpegRowsKept::All) {
        JpegRowSource fewRows(data, JpegRowsKept::Few, decoding);
        stream = streamJpeg(fewRows, drawing, outcome);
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

// A JPEG's opening streams from its own stream, once: a stream that fails
// leaves no opening to decode from, and nothing is decoded.
StreamedOrDecoded streamOrDecode(PictureSource& source, OpenedPicture& opened, JpegRowsKept kept,
                                 const StreamDrawing& drawing, DecodeOptions decoding) {
    StreamedOrDecoded outcome;
    // Rows to be turned upright are not the picture as they come.
    const bool streams = !decoding.upright || opened.header().orientation == Orientation::AsStored;
    std::unique_ptr<JpegScanlines> stream = streams ? opened.takeJpegStream() : nullptr;
    if (!stream) {
        outcome.picture = decodeOpenedPicture(opened, source, decoding);
        return outcome;
    }
    stream->convertToSrgb(decoding.toSrgb);
    JpegRowSource rows(std::move(stream), kept);
    streamJpeg(rows, drawing, outcome);
    return outcome;
}
