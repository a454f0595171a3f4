#pragma once

#include <functional>
#include <memory>

#include "app/byte_view.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_source.h"
#include "imaging/rows/jpeg_row_source.h"
#include "imaging/picture.h"
#include "imaging/draw/stretch.h"

// What became of a picture in memory that was to be drawn.
struct StreamedOrDecoded {
    // Drawn while it decoded: the drawing is the picture.
    bool streamed = false;
    // The decoded picture: a streamed JPEG's when its rows were all kept,
    // else the whole decode, which the caller draws. Null when there is
    // none: a streamed JPEG with a few rows kept, or data that holds no
    // picture the decoders can read.
    std::shared_ptr<const Picture> picture;
};

// How a stream draws: the JPEG's rows as they decode, and what undoes a
// drawing that failed part-way, so that the whole decode starts clean.
struct StreamDrawing {
    std::function<void(const RowSource& rows)> drawRows;
    std::function<void()> clean;
};

// A JPEG is drawn while it decodes, so that the stretch overlaps the decode
// and the picture is never held whole unless kept says so; kept whole when
// the memory allows, and with a few rows when not. Anything else, and a
// JPEG that the stream cannot draw (one to be turned upright among them), is
// decoded whole for the caller to draw. The decoding options apply to both.
StreamedOrDecoded streamOrDecode(ByteView data, JpegRowsKept kept, const StreamDrawing& drawing,
                                 DecodeOptions decoding = {});
// The same for a picture whose headers a caller has read already: the
// whole decode goes on from that opening. Nothing when the file cannot
// be had whole.
StreamedOrDecoded streamOrDecode(PictureSource& source, OpenedPicture& opened, JpegRowsKept kept,
                                 const StreamDrawing& drawing, DecodeOptions decoding = {});
