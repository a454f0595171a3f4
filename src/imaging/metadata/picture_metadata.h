#pragma once

// What a picture file says about its pixels beside the pixels: the EXIF
// orientation and the ICC colour profile. Found by a walk of the file's
// markers or chunks, apart from the decode, so that the size of a picture,
// the choice of a streamed decode and the decode itself all read the same
// answer. JPEG, PNG and WebP files are read so. TIFF and HEIF files give
// theirs from the opening their decode goes on from (opened_picture.h),
// as their libraries read them, and a TIFF file's EXIF block is the file
// itself; every other kind has neither.

#include <cstddef>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/orientation.h"

// The orientation the file gives: the EXIF block of a JPEG's APP1 "Exif"
// segment, a PNG's eXIf chunk or a WebP's EXIF chunk; AsStored when there
// is none, and for the kinds whose opening gives it.
Orientation storedOrientation(ByteView file);

// The file's EXIF block (the TIFF structure), in place: a JPEG's APP1
// "Exif" segment, a PNG's eXIf chunk, a WebP's EXIF chunk, or a TIFF file
// itself, whose first directory holds the same fields. Empty for any other
// kind and when there is none.
ByteView storedExif(ByteView file);

// Whether the start of a JPEG holds every marker segment before its first
// scan, and so every piece of its metadata that a walk of the whole file
// would find.
bool holdsJpegHeaders(ByteView start);

// Real profiles stay well below this; CMYK ones with large tables reach a
// few megabytes. A larger one is taken for none.
inline constexpr std::size_t maxProfileBytes = std::size_t(16) << 20;

// The ICC profile embedded in the file: a JPEG's APP2 "ICC_PROFILE"
// segments joined in their numbered order, a PNG's iCCP chunk inflated, a
// WebP's ICCP chunk; none for the kinds whose opening gives it.
// Empty when there is none, when its pieces do not add up, or when it is
// larger than any real profile. A PNG whose sRGB chunk or gamma libpng
// already converts gives none, so that no colour is converted twice.
Bytes embeddedProfile(ByteView file);

// Each container's own walks, which the table of picture formats
// (picture_formats.h) names for its kinds: the EXIF block of a JPEG's APP1
// "Exif" segment, a PNG's eXIf chunk and a WebP's EXIF chunk (past any
// "Exif\0\0" mark before it); the profile of a JPEG's APP2 segments, a
// PNG's iCCP chunk and a WebP's ICCP chunk, as embeddedProfile describes.
ByteView jpegExif(ByteView file);
Bytes jpegProfile(ByteView file);
ByteView pngExif(ByteView file);
Bytes pngProfile(ByteView file);
ByteView webpExif(ByteView file);
Bytes webpProfile(ByteView file);
