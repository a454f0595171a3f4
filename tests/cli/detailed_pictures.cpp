/*
 * Builds synthetic, photograph-like test pictures. detailedSamples computes three interleaved
 * bytes per pixel from smooth formulas. detailedJpeg and detailedRgba repack those same samples
 * into a JPEG description or into RGBA pixels, so the two formats carry identical detail.
 */
#include "detailed_pictures.h"

#include <cmath>

namespace detailed_pictures {

std::vector<std::uint8_t> detailedSamples(std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> samples;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Distance from a point a third of the way across and half-way down; the third
            // channel's cosine of it draws rings about that point.
            const double ring = std::hypot(x - width / 3.0, y - height / 2.0);
            // Each channel stays in byte range: the first is 128 ± 100 (28 to 228), the third 128
            // ± 90, and the ramp reaches at most 254 because x is always below width.
            samples.push_back(static_cast<std::uint8_t>(128 + 100 * std::sin(x / 17.0 + y / 29.0)));
            samples.push_back(static_cast<std::uint8_t>(x * 255 / width));
            samples.push_back(static_cast<std::uint8_t>(128 + 90 * std::cos(ring / 13.0)));
        }
    }
    return samples;
}

FileBytes detailedJpeg(std::int32_t width, std::int32_t height, jpeg_png_files::JpegDescription jpeg) {
    const std::vector<std::uint8_t> rgb = detailedSamples(width, height);
    const int channels = jpeg_png_files::jpegChannels(jpeg.colours);
    jpeg.width = width;
    jpeg.height = height;
    jpeg.samples.clear();
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // c % 3 picks the source channel: one channel takes red alone, and a fourth channel wraps
        // back to red as the repeated black.
        for (int c = 0; c < channels; ++c) jpeg.samples.push_back(rgb[i + std::size_t(c % 3)]);
    }
    return jpeg_png_files::writeJpeg(jpeg);
}

webp_tiff_files::RgbaPixels detailedRgba(std::int32_t width, std::int32_t height, bool withAlpha) {
    const std::vector<std::uint8_t> rgb = detailedSamples(width, height);
    webp_tiff_files::RgbaPixels pixels{width, height, {}};
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const std::size_t x = i / 3 % std::size_t(width);
        // The alpha ramp rises from 0 at the left edge towards 255, reaching 255 * (width - 1) /
        // width at the last column.
        const auto alpha = static_cast<std::uint8_t>(withAlpha ? x * 255 / std::size_t(width) : 255);
        pixels.samples.insert(pixels.samples.end(), {rgb[i], rgb[i + 1], rgb[i + 2], alpha});
    }
    return pixels;
}

}  // namespace detailed_pictures
