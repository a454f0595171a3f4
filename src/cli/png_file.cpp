#include "cli/png_file.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace {

struct PngSink {
    std::vector<std::uint8_t> bytes;
    bool failed = false;
};

void appendToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->failed) return;
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->failed = true;  // seen once libpng is done
    }
}

void flushNothing(png_structp) {}

[[noreturn]] void abandonWrite(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// Raster pixels lie in memory as blue, green, red and an unused byte, which
// libpng takes as they are once told so. Only trivially destructible
// objects live between the setjmp and libpng's jump back to it.
bool writeImage(png_structp png, png_infop info, const Raster& raster) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width()), static_cast<png_uint_32>(raster.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (std::int32_t y = 0; y < raster.height(); ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(raster.row(y)));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Raster& raster) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, abandonWrite, ignoreWarning);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    PngSink sink;
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &sink, appendToSink, flushNothing);
        written = writeImage(png, info, raster);
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!written || sink.failed) return {};
    return std::move(sink.bytes);
}
