#pragma once

// Writers of WebP and TIFF files into memory, through libwebp's encoder and
// libtiff's writer, from pixels made in code; an animated WebP is put
// together chunk by chunk around frames the encoder makes. For the decoder
// tests and the fuzz seeds.

#include <cstdint>
#include <vector>

namespace webp_tiff_files {

using FileBytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- WebP

// width x height pixels of red, green, blue and alpha, top row first.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;
};

// A pattern that tells rows, columns and channels apart; with alpha, every
// alpha value from 0 to 255 appears.
RgbaPixels rgbaPattern(int width, int height, bool withAlpha);

// Lossless keeps every sample, those under alpha 0 too.
FileBytes writeLosslessWebP(const RgbaPixels& pixels);
FileBytes writeLossyWebP(const RgbaPixels& pixels, int quality);

// An animation on a canvas of the first frame's size; each frame covers
// the whole canvas, shown for 100 ms, and replaces what was there.
FileBytes writeAnimatedWebP(const std::vector<RgbaPixels>& frames);

// One frame of an animation, losslessly encoded, at an even place on the
// canvas.
struct AnimationFrame {
    RgbaPixels pixels;
    int x = 0;
    int y = 0;
    std::uint32_t duration = 100;  // milliseconds
    bool blend = false;            // alpha-blended over the canvas, else replacing it
    bool disposeToBackground = false;  // its area cleared to transparent after it is shown
    bool cutShort = false;  // the second half of its bitstream left out, so that it cannot be decoded
};

// An animation of the frames on a canvas of the given size, played for ever
// over a transparent background.
FileBytes writeAnimatedWebP(const std::vector<AnimationFrame>& frames, int canvasWidth, int canvasHeight);
// The same with an ICCP chunk holding the profile before the animation and
// an EXIF chunk holding the block after its frames; an empty one is left out.
FileBytes writeAnimatedWebPWith(const std::vector<AnimationFrame>& frames, int canvasWidth, int canvasHeight,
                                const FileBytes& profile, const FileBytes& exif);

// A solid width x height frame of red, green, blue and alpha.
RgbaPixels solidRgba(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha = 255);

// A lossless still in the extended layout, with an ICCP chunk holding the
// profile before the image and an EXIF chunk holding the block after it;
// an empty one is left out.
FileBytes writeLosslessWebPWith(const RgbaPixels& pixels, const FileBytes& profile, const FileBytes& exif);

// ---------------------------------------------------------------- TIFF

enum class TiffColours { Grey, GreyAlpha, Rgb, Rgba, Palette };
enum class TiffCompression { None, Lzw, Deflate, PackBits, Jpeg };

struct TiffDescription {
    int width = 16;
    int height = 16;
    TiffColours colours = TiffColours::Rgb;
    int bitsPerSample = 8;  // 8, 12 (packed) or 16; a palette takes 8
    TiffCompression compression = TiffCompression::None;
    bool tiled = false;      // 16 x 16 tiles, else strips of 3 rows
    bool bigEndian = false;  // "MM" instead of "II"
    bool bigTiff = false;
    // width x height x channels samples, top row first; 16-bit ones hold
    // the 8-bit value times 257, and 12-bit ones the value scaled to 4095,
    // so that every depth means the same picture.
    std::vector<std::uint8_t> samples;
    // For a palette: 256 red, green, blue entries.
    std::vector<std::uint8_t> palette;
    std::uint16_t orientation = 1;       // the Orientation tag
    std::vector<std::uint8_t> profile;   // an ICC profile tag, unless empty
};

int tiffChannels(TiffColours colours);

// An uncompressed RGB file in strips of the pixels' colours; alpha is left out.
TiffDescription rgbTiffOf(const RgbaPixels& pixels);

FileBytes writeTiff(const TiffDescription& description);

}  // namespace webp_tiff_files
