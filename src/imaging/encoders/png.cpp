// PNG through libpng's simplified writer, which takes the rows as they lie:
// blue, green, red and, with alpha, alpha bytes, bottom row first when the
// stride is negative. It tags 8-bit files as sRGB itself. Its errors come
// back as a zero result, never as a jump through this code.

#include <climits>
#include <cstring>

#include <png.h>

#include "imaging/encoders/encoders.h"
#include "imaging/encoders/png_chunks.h"

namespace {

// The writer's state, freed on every path.
class PngWriter {
public:
    explicit PngWriter(const SquareRows& rows) {
        image_.version = PNG_IMAGE_VERSION;
        image_.width = static_cast<png_uint_32>(rows.width);
        image_.height = static_cast<png_uint_32>(rows.height);
        image_.format = rows.alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() { png_image_free(&image_); }

    // Writes the file into memory of capacity bytes. On success size holds
    // the file's length; when only the room was short, the length needed.
    // The stride counts components, which are bytes here.
    bool write(const SquareRows& rows, std::uint8_t* memory, png_alloc_size_t& size) {
        const auto stride = static_cast<png_int_32>(rows.stride);
        return png_image_write_to_memory(&image_, memory, &size, 0, rows.lowest(), stride, nullptr) != 0;
    }

private:
    png_image image_{};
};

// The file written into room bytes, trimmed to its length; empty when it
// fails. needed then tells the room a file would take, when only the room
// was short.
Bytes writeInto(const SquareRows& rows, png_alloc_size_t room, png_alloc_size_t& needed) {
    needed = 0;
    Bytes memory = Bytes::tryOfSize(room);
    if (memory.empty()) return Bytes();
    png_alloc_size_t size = room;
    PngWriter writer(rows);
    if (!writer.write(rows, memory.data(), size)) {
        if (size > room) needed = size;
        return Bytes();
    }
    Bytes file = Bytes::tryOfSize(size);
    if (!file.empty()) std::memcpy(file.data(), memory.data(), size);
    return file;
}

// Room for the file beyond the rows' own length: a tiny square's file is
// mostly its chunks' headers.
constexpr png_alloc_size_t headroom = 1024;

}  // namespace

// A compressed PNG of a picture almost always takes less room than the
// rows, so that much room is tried first and the picture is compressed
// once. Only when it is short is the file written again, into the room
// libpng asked for. The rows lie in memory, so their length plus the
// headroom cannot overflow.
Bytes encodePng(const SquareRows& rows, ByteView exif) {
    if (rows.rowBytes() > static_cast<std::size_t>(INT_MAX)) return Bytes();
    const png_alloc_size_t firstRoom = rows.rowBytes() * static_cast<std::size_t>(rows.height) + headroom;
    png_alloc_size_t needed = 0;
    Bytes file = writeInto(rows, firstRoom, needed);
    if (file.empty() && needed != 0) file = writeInto(rows, needed, needed);
    if (file.empty() || exif.size == 0) return file;
    return withChunkBeforePixels(file.view(), "eXIf", exif);
}
