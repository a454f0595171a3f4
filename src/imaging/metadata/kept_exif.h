#pragma once

// The EXIF fields a square keeps when a user asks for its metadata: when
// the picture was taken (with its offset from UTC), the camera's make and
// model, the artist, the copyright and the description. Nothing else of
// the picture's EXIF is ever carried: no GPS position, maker notes, serial
// numbers or thumbnail, and no orientation, as the square is upright.

#include "app/byte_view.h"
#include "app/bytes.h"

// Each an ASCII value as the block stores it, in place, without its
// closing zeros; empty when the block has none.
struct KeptExifFields {
    ByteView description;  // ImageDescription
    ByteView make;
    ByteView model;
    ByteView artist;
    ByteView copyright;
    ByteView dateTaken;    // DateTimeOriginal, "YYYY:MM:DD HH:MM:SS"
    ByteView offsetTaken;  // OffsetTimeOriginal, "+HH:MM"
};

// A value longer than this is not kept: with every field this long the
// block still fits a JPEG's APP1 segment.
inline constexpr std::size_t maxKeptExifValue = 8000;

// The fields of an EXIF block (the TIFF structure, "II" or "MM"): those of
// the first directory, and the dates of the EXIF directory it points to.
// Whatever cannot be read, or is not ASCII, is left out; no other link is
// followed.
KeptExifFields readKeptExifFields(ByteView tiff);

// The EXIF block to carry for a picture file: its kept fields written anew
// (exif_writer.h); empty when the file has none of them.
Bytes keptExifOf(ByteView pictureFile);
