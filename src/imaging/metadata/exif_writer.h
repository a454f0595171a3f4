#pragma once

#include <cstdint>

#include "app/bytes.h"
#include "imaging/metadata/kept_exif.h"

// The tags of the fields a square's EXIF may hold.
namespace exif_tags {
inline constexpr std::uint16_t imageDescription = 0x010E;
inline constexpr std::uint16_t make = 0x010F;
inline constexpr std::uint16_t model = 0x0110;
inline constexpr std::uint16_t orientation = 0x0112;
inline constexpr std::uint16_t artist = 0x013B;
inline constexpr std::uint16_t copyright = 0x8298;
inline constexpr std::uint16_t exifDirectory = 0x8769;
inline constexpr std::uint16_t exifVersion = 0x9000;
inline constexpr std::uint16_t dateTimeOriginal = 0x9003;
inline constexpr std::uint16_t offsetTimeOriginal = 0x9011;
}  // namespace exif_tags

// A little-endian EXIF block (the TIFF structure) of the fields that are
// set: the description, make, model, artist and copyright in the first
// directory with orientation 1 (upright as stored), and the dates in an
// EXIF directory of their own beside the EXIF version. Empty when no field
// is set, or a value is longer than maxKeptExifValue.
Bytes writeExif(const KeptExifFields& fields);
