// PNG through libpng's simplified reader: the library turns every PNG
// (any depth, palette, transparency, gamma, interlacing) into 8-bit blue,
// green, red and straight alpha, top row first. Its errors come back as a
// zero result, never as a jump through this code.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include <png.h>

#include "imaging/formats/byte_reader.h"
#include "imaging/decoders/decoders.h"
#include "imaging/formats/new_picture.h"

namespace {

constexpr std::size_t signatureLength = 8;
constexpr std::size_t crcLength = 4;

constexpr std::size_t headerChunkLength = 13;

// Whether every chunk up to IEND lies within the data; a file that ends
// after a whole chunk without IEND passes, as the library reads it. The
// library takes a chunk's length on trust and allocates for it before it
// finds the data missing, so a small file with a text or palette chunk
// that claims a gigabyte would cost that much and seconds of work; walked
// here first, by the lengths alone, such a file is refused at once.
bool chunksLieWithinTheData(ByteView data) {
    ByteReader reader(data);
    reader.skip(signatureLength);
    while (reader.ok() && !reader.atEnd()) {
        const std::uint32_t length = reader.u32BigEndian();
        const ByteView type = reader.bytes(4);
        if (!reader.ok()) return false;
        reader.skip(length);
        reader.skip(crcLength);
        if (!reader.ok()) return false;
        if (std::memcmp(type.data, "IEND", 4) == 0) return true;
    }
    return reader.ok();
}

// The reader's state, freed on every path. Freeing twice is harmless: the
// library clears its pointer.
class PngReader {
public:
    PngReader() {
        image_.version = PNG_IMAGE_VERSION;
        image_.opaque = nullptr;
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_image_free(&image_); }

    png_image& image() { return image_; }

private:
    png_image image_{};
};

}  // namespace

// The header chunk always comes first, right after the signature.
std::optional<PictureSize> readPngSize(ByteView data) {
    ByteReader reader(data);
    reader.skip(signatureLength);
    const std::uint32_t length = reader.u32BigEndian();
    const ByteView type = reader.bytes(4);
    const std::int64_t width = reader.u32BigEndian();
    const std::int64_t height = reader.u32BigEndian();
    if (!reader.ok() || length != headerChunkLength || std::memcmp(type.data, "IHDR", 4) != 0) return std::nullopt;
    return PictureSize{width, height};
}

std::optional<Picture> decodePng(ByteView data) {
    if (!chunksLieWithinTheData(data)) return std::nullopt;
    PngReader reader;
    png_image& image = reader.image();
    if (png_image_begin_read_from_memory(&image, data.data, data.size) == 0) return std::nullopt;
    image.format = PNG_FORMAT_BGRA;
    // Without gAMA, sRGB or iCCP the library would take 16-bit samples as
    // linear light and brighten them; such files are sRGB-encoded as 8-bit
    // ones are, and every viewer shows them so. Files that say otherwise
    // keep the library's conversion.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    std::optional<Picture> picture = newPicture(PictureKind::Png, image.width, image.height);
    if (!picture) return std::nullopt;
    // No background: the alpha channel stays; stride 0: packed rows, top row
    // first; no colour map.
    if (png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr) == 0) return std::nullopt;
    return picture;
}
