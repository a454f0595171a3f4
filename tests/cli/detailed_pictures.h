#pragma once

// Pictures with detail a few pixels across, as in a photograph, where a row
// or column drawn out of place or in the wrong colour shows: for comparing
// reduced decodes with exact ones.

#include <cstdint>
#include <vector>

#include "support/jpeg_png_files.h"
#include "support/webp_tiff_files.h"

namespace detailed_pictures {

using FileBytes = std::vector<std::uint8_t>;

// Rings, diagonal waves and a ramp in the three channels, top row first.
std::vector<std::uint8_t> detailedSamples(std::int32_t width, std::int32_t height);

// A JPEG of that detail, written as jpeg describes (its size and samples
// aside): grey takes the first channel, CMYK repeats the first as black.
FileBytes detailedJpeg(std::int32_t width, std::int32_t height, jpeg_png_files::JpegDescription jpeg = {});

// The same detail as a WebP's pixels; with alpha, a ramp of it across.
webp_tiff_files::RgbaPixels detailedRgba(std::int32_t width, std::int32_t height, bool withAlpha);

}  // namespace detailed_pictures
