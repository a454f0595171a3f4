/*
 * Turns the bytes of a saved file back into 0x00RRGGBB pixels, top row first. kindOf picks the
 * format from its leading signature bytes, and readSaved hands the bytes to the matching reader.
 * Each reader decodes through a library (libpng's simplified API, the bare JPEG decoder, libwebp)
 * or, for bitmaps, through picture_reading's field and pixel readers. A reader gives nothing when
 * its library refuses the file, so callers test the optional before comparing with
 * largestChannelDifference.
 */
#include "support/saved_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <png.h>
#include <webp/decode.h>

#include "support/jpeg_png_files.h"
#include "support/picture_reading.h"

namespace saved_files {

namespace {

// True only when the file holds length bytes at offset at that equal signature; the size test
// comes first, so a short file is never read past its end.
bool startsWith(const FileBytes& file, const char* signature, std::size_t length, std::size_t at = 0) {
    return file.size() >= at + length && std::memcmp(file.data() + at, signature, length) == 0;
}

std::optional<SavedPixels> readBitmap(const FileBytes& file) {
    // Offset 28 is read as the bits-per-pixel field and only 24-bit files go on; bitmapPixel
    // counts y from the top, so pixels come out top row first.
    if (file.size() < 54 || picture_reading::field32(file.data(), 28) != 24) return std::nullopt;
    SavedPixels saved{picture_reading::field32(file.data(), 18), picture_reading::field32(file.data(), 22), {}};
    for (std::int32_t y = 0; y < saved.height; ++y) {
        for (std::int32_t x = 0; x < saved.width; ++x) saved.pixels.push_back(picture_reading::bitmapPixel(file.data(), x, y));
    }
    return saved;
}

std::optional<SavedPixels> readPng(const FileBytes& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return std::nullopt;
    // The format is set after the header is read, so libpng converts whatever colour type the file
    // has into three bytes a pixel, which PNG_IMAGE_SIZE then counts.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Row stride 0 means rows packed back to back; the image is freed whether or not the read
    // worked.
    const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) return std::nullopt;
    SavedPixels saved{static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), {}};
    // The i + 2 bound keeps each step on a whole triple, so a partial trailing triple is left out.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) saved.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return saved;
}

std::optional<SavedPixels> readJpeg(const FileBytes& file) {
    const auto bare = jpeg_png_files::decodeJpegBare(jpeg_png_files::viewOf(file));
    // Only three-channel results are taken, so a grey or CMYK JPEG gives nothing.
    if (!bare || bare->channels != 3) return std::nullopt;
    SavedPixels saved{bare->width, bare->height, {}};
    const std::vector<std::uint8_t>& rgb = bare->samples;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) saved.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return saved;
}

std::optional<SavedPixels> readWebp(const FileBytes& file) {
    int width = 0;
    int height = 0;
    // libwebp allocates the RGB buffer; WebPFree releases it once the pixels are copied.
    std::uint8_t* rgb = WebPDecodeRGB(file.data(), file.size(), &width, &height);
    if (rgb == nullptr) return std::nullopt;
    SavedPixels saved{width, height, {}};
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        saved.pixels.push_back(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    }
    WebPFree(rgb);
    return saved;
}

}  // namespace

SavedKind kindOf(const FileBytes& file) {
    if (startsWith(file, "BM", 2)) return SavedKind::Bitmap;
    if (startsWith(file, "\x89PNG\r\n\x1A\n", 8)) return SavedKind::Png;
    if (startsWith(file, "\xFF\xD8\xFF", 3)) return SavedKind::Jpeg;
    // A WebP is a RIFF container with WEBP at byte 8.
    if (startsWith(file, "RIFF", 4) && startsWith(file, "WEBP", 4, 8)) return SavedKind::Webp;
    return SavedKind::Unknown;
}

std::optional<SavedPixels> readSaved(const FileBytes& file) {
    switch (kindOf(file)) {
    case SavedKind::Bitmap: return readBitmap(file);
    case SavedKind::Png: return readPng(file);
    case SavedKind::Jpeg: return readJpeg(file);
    case SavedKind::Webp: return readWebp(file);
    case SavedKind::Unknown: break;
    }
    return std::nullopt;
}

// Walks only as many pixels as the shorter picture holds; shifts 0, 8 and 16 take blue, green and
// red. E.g. 0x102030 against 0x10202A gives 6.
int largestChannelDifference(const SavedPixels& a, const SavedPixels& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int one = static_cast<int>(a.pixels[i] >> shift & 0xFF);
            const int other = static_cast<int>(b.pixels[i] >> shift & 0xFF);
            largest = std::max(largest, std::abs(one - other));
        }
    }
    return largest;
}

}  // namespace saved_files
