#pragma once

// EXIF blocks and ICC profiles made in code, and the edits that put them
// into JPEG and PNG files written by jpeg_png_files.

#include <cstdint>
#include <string>
#include <vector>

#include "support/jpeg_png_files.h"

namespace metadata_files {

using jpeg_png_files::FileBytes;

// An EXIF block (the TIFF structure) whose first directory holds a few
// entries, one of them the Orientation tag with value, stored as a SHORT.
FileBytes exifWithOrientation(std::uint16_t value, bool bigEndian);

// The file with a marker segment (APP1 = 0xE1, APP2 = 0xE2, ...) inserted
// right after its start-of-image marker.
FileBytes withJpegSegment(const FileBytes& jpeg, std::uint8_t marker, const FileBytes& payload);
// An APP1 "Exif" segment holding the block.
FileBytes withJpegExif(const FileBytes& jpeg, const FileBytes& exif);
// A phone's portrait photo as phones store it: a 200 x 100 JPEG, red on the
// left and blue on the right, whose orientation tag (6) turns it a quarter
// clockwise, to stand 100 x 200 with red above blue.
FileBytes portraitPhoto();
// The payload of an APP2 "ICC_PROFILE" segment: a piece of a profile,
// numbered from 1 of count.
FileBytes jpegProfilePiece(const FileBytes& piece, std::size_t number, std::size_t count);
// The profile in APP2 "ICC_PROFILE" segments of at most pieceSize bytes,
// numbered from 1.
FileBytes withJpegProfile(const FileBytes& jpeg, const FileBytes& profile, std::size_t pieceSize = 60000);

// The file with a chunk inserted right after its header chunk.
FileBytes withPngChunk(const FileBytes& png, const std::string& type, const FileBytes& data);
FileBytes withPngExif(const FileBytes& png, const FileBytes& exif);
// An iCCP chunk holding the profile, compressed.
FileBytes withPngProfile(const FileBytes& png, const FileBytes& profile);

// Profiles made with lcms2: matrix-shaper RGB profiles with the primaries
// and curves of each space, and a CMYK output profile of a simple press.
// UnevenGammas has Adobe RGB's primaries and a gamma of 1.8, 2.2 and 2.6 for
// red, green and blue, so that a channel taken for another shows.
enum class RgbSpace { Srgb, DisplayP3, AdobeRgb, UnevenGammas };
FileBytes rgbProfile(RgbSpace space);
FileBytes cmykProfile();
// Grey profiles: a plain gamma curve, and sRGB's curve.
FileBytes greyProfile(double gamma);
FileBytes srgbGreyProfile();
// A linear-light matrix-shaper whose matrix into sRGB is the diagonal
// (red, green, blue): sRGB's colorants scaled, with straight-line curves.
FileBytes scaledSrgbProfile(double red, double green, double blue);

// What lcms2 makes of pixels (blue, green, red, or inverted CMYK as Adobe
// JPEGs store it) through the profile into sRGB, perceptual intent.
std::vector<std::uint8_t> lcmsBgrToSrgb(const FileBytes& profile, const std::vector<std::uint8_t>& bgr);
std::vector<std::uint8_t> lcmsInvertedCmykToSrgb(const FileBytes& profile, const std::vector<std::uint8_t>& cmyk);
// The first three bytes of each pixel of bytesPerPixel bytes: blue, green
// and red where the pixels are the program's.
std::vector<std::uint8_t> bgrOf(const std::vector<std::uint8_t>& pixels, std::size_t bytesPerPixel);
// The largest difference between two runs of samples; larger than any
// sample's where their lengths differ.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
// Grey levels through a grey profile into sRGB: blue, green, red a level.
std::vector<std::uint8_t> lcmsGreyToSrgb(const FileBytes& profile, const std::vector<std::uint8_t>& levels);

}  // namespace metadata_files
