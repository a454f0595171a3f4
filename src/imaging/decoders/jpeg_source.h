#pragma once

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE declared

#include <jpeglib.h>

#include "app/bytes.h"
#include "imaging/decoders/jpeg_input.h"

// The library's source of a decode's bytes: the input's start, then the
// rest that arrives after it, a piece at a time. No data at all is a fatal
// error. Data that ends before the picture does is a warning only: the
// library is given an end-of-image marker and fills in what is missing
// itself, so a truncated file shows as far as its data goes, like a file
// that shrinks while it is read. The library keeps a pointer to the source
// (the decompressor's src), and its callbacks reach the rest from there,
// so it stays where it was created.
struct JpegSource : jpeg_source_mgr {
    explicit JpegSource(JpegInput input);
    JpegSource(const JpegSource&) = delete;
    JpegSource& operator=(const JpegSource&) = delete;

    ByteView start;               // the input's start
    std::size_t position = 0;     // in start: what is handed out up to here
    ArrivingBytes* rest = nullptr;  // what follows start, when anything does
    Bytes piece;                  // the piece of the rest handed out now
    bool anyByte = false;         // whether any byte came at all
};
