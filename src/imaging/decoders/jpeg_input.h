#pragma once

#include "app/byte_view.h"
#include "imaging/formats/arriving_bytes.h"

// Where a JPEG decode's bytes come from: start, then, when there is one,
// the rest of the file that start was read from, a piece at a time. The
// metadata (the colour profile) is read from start, which must therefore
// hold every marker before the first scan when more follows.
struct JpegInput {
    // A JPEG wholly in memory.
    JpegInput(ByteView data) : start(data) {}
    JpegInput(ByteView start, ArrivingBytes& rest) : start(start), rest(&rest) {}

    ByteView start;
    ArrivingBytes* rest = nullptr;
};
