#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE declared
#include <optional>

#include <jpeglib.h>

#include "app/byte_view.h"
#include "imaging/colour/colour.h"

// The colours a JPEG decode hands out, and their conversion to sRGB.

// The bytes of a CMYK scanline's pixel as the library hands it out.
constexpr std::size_t cmykBytesPerPixel = 4;

// After the header is read: asks the library for blue, green, red straight
// away, which it makes of colour and grey files alike in the byte order of
// the Jpeg layout, so no pass over the pixels is needed afterwards.
// Four-channel files come out as CMYK, to be converted row by row (by
// cmykRowToBgr). False for files of any other channel count, which the
// library can only hand out unconverted.
bool chooseOutputColours(jpeg_decompress_struct& decompressor);

// After the output colours are chosen: the conversion from the profile
// embedded in headers (the file's start) to sRGB, for the colours the
// library hands out (a grey file's as blue, green and red alike); none for
// a profile of other colours. CMYK without a profile it can use converts
// from the press profile instead.
std::optional<SrgbConversion> conversionOf(const jpeg_decompress_struct& decompressor, ByteView headers);

// One CMYK scanline of width pixels into blue, green, red, through the
// conversion when there is one, and by ideal inks when there is not.
void cmykRowToBgr(const JSAMPLE* cmyk, std::size_t width, const std::optional<SrgbConversion>& toSrgb,
                  std::uint8_t* bgr);
