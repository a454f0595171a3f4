#pragma once

#include "app/byte_view.h"
#include "imaging/orientation.h"

// The Orientation tag of an EXIF block: the TIFF structure that starts with
// its byte-order mark, "II" (little-endian) or "MM" (big-endian). Only the
// first directory is read, where the tag lives; the links between
// directories are never followed, so a block whose links loop costs no
// more than any other. Whatever cannot be read (a bad mark, an offset past
// the end, a directory longer than the block, a tag of the wrong type or
// value) means the picture stands as stored.
Orientation readExifOrientation(ByteView tiff);

// The TIFF structure inside a JPEG's APP1 segment, which begins
// "Exif\0\0"; empty when the segment holds none.
ByteView exifOfJpegSegment(ByteView segment);
