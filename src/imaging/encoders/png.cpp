// PNG through libpng's simplified writer, which takes the bitmap's rows as
// they lie: blue, green and red bytes, bottom row first (a negative row
// stride). Its errors come back as a zero result, never as a jump through
// this code.

#include <climits>
#include <cstring>

#include <png.h>

#include "imaging/encoders/encoders.h"

namespace {

// The writer's state, freed on every path.
class PngWriter {
public:
    PngWriter(std::int32_t width, std::int32_t height) {
        image_.version = PNG_IMAGE_VERSION;
        image_.width = static_cast<png_uint_32>(width);
        image_.height = static_cast<png_uint_32>(height);
        image_.format = PNG_FORMAT_BGR;
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() { png_image_free(&image_); }

    // Writes the file into memory of capacity bytes. On success size holds
    // the file's length; when only the room was short, the length needed.
    bool write(const BitmapRows& rows, std::uint8_t* memory, png_alloc_size_t& size) {
        const png_int_32 stride = -static_cast<png_int_32>(rows.rowLength);
        return png_image_write_to_memory(&image_, memory, &size, 0, rows.stored, stride, nullptr) != 0;
    }

private:
    png_image image_{};
};

// The file written into room bytes, trimmed to its length; empty when it
// fails. needed then tells the room a file would take, when only the room
// was short.
Bytes writeInto(const BitmapRows& rows, png_alloc_size_t room, png_alloc_size_t& needed) {
    needed = 0;
    Bytes memory = Bytes::tryOfSize(room);
    if (memory.empty()) return Bytes();
    png_alloc_size_t size = room;
    PngWriter writer(rows.width, rows.height);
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
// bitmap's rows, so that much room is tried first and the picture is
// compressed once. Only when it is short is the file written again, into
// the room libpng asked for. The rows lie in memory, so their length plus
// the headroom cannot overflow.
Bytes encodePng(const BitmapRows& rows) {
    if (rows.rowLength > static_cast<std::size_t>(INT_MAX)) return Bytes();
    const png_alloc_size_t firstRoom = rows.rowLength * static_cast<std::size_t>(rows.height) + headroom;
    png_alloc_size_t needed = 0;
    Bytes file = writeInto(rows, firstRoom, needed);
    if (file.empty() && needed != 0) file = writeInto(rows, needed, needed);
    return file;
}
