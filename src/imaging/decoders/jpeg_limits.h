#pragma once

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE declared

#include <jpeglib.h>

// The bounds a JPEG decode is held to: how many scans it reads, and the
// memory the library's picture-sized buffers take.

// The progress monitor of a decompressor: ends the decode, through the
// library's error exit, once a file has more scans than any encoder writes.
void limitScans(j_common_ptr common);

// After the header is read: the bytes the library will hold for the whole
// picture's coefficients (none for a file of a single scan) into total;
// false when they exceed any size.
bool coefficientBytes(jpeg_decompress_struct& decompressor, std::size_t& total);

// After the output size is worked out: whether the picture is of an
// accepted size and the library's buffers for it fit in memory along with
// keptBytesPerPixel bytes a pixel that the caller keeps.
bool decodeFits(jpeg_decompress_struct& decompressor, std::size_t keptBytesPerPixel);
