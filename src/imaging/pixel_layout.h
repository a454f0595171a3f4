#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The packed layouts of decoded pictures' pixels (imaging/picture.h).
inline constexpr std::size_t bgrBytesPerPixel = 3;   // blue, green, red: JPEG and BMP
inline constexpr std::size_t bgraBytesPerPixel = 4;  // blue, green, red, straight alpha: PNG, WebP, TIFF, HEIF

// A colour channel that carries its alpha multiplied in, made straight:
// divided by the alpha, rounded to the nearest level and held to 255. A
// clear or opaque pixel's channel stays as it is.
inline std::uint8_t straightChannel(std::uint32_t channel, std::uint32_t alpha) {
    if (alpha == 0 || alpha == 255) return static_cast<std::uint8_t>(channel);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}
