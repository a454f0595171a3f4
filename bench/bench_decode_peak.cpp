// The most memory each kind's decode holds at once, as the batch draws a
// square from the whole file: peak heap bytes above what was held before
// the square was drawn, divided by the pixels the picture's headers
// announce. Every allocation of the process is counted, the libraries' too,
// by malloc and its kin defined here over glibc's own. The figures are what
// the batch's memory budget reserves from (decodeBytesPerPixel).
// usage: bench_decode_peak [WIDTH HEIGHT]

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "cli/batch_options.h"
#include "imaging/draw/fitted_square.h"
#include "imaging/formats/picture_size.h"
#include "support/bmp_icon_files.h"
#include "support/heif_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"

extern "C" {
// The replacements below call these glibc entry points rather than malloc and its kin, because
// calling the public names from inside the replacements would recurse into themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// held is the sum of the usable sizes of all live blocks, in bytes, and peak is the highest value
// held reached since main last reset it; both are atomic because any thread of the process may
// allocate.
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

// The block's usable size is counted rather than the size requested, so that uncounted subtracts
// exactly what was added and held stays balanced. A null block from a failed allocation adds
// nothing. The loop raises peak only while now still exceeds it: if held was 1000 and peak 1200, a
// block of 300 usable bytes makes now 1300, and peak becomes 1300. A failed exchange reloads
// highest and tries again.
void counted(void* block) {
    if (block == nullptr) return;
    const auto now = held += static_cast<std::int64_t>(malloc_usable_size(block));
    std::int64_t highest = peak.load();
    while (now > highest && !peak.compare_exchange_weak(highest, now)) {
    }
}

// Must run before the block goes back to glibc, because malloc_usable_size reads the live block.
// free(nullptr) leaves held as it is.
void uncounted(void* block) {
    if (block != nullptr) held -= static_cast<std::int64_t>(malloc_usable_size(block));
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    counted(block);
    return block;
}

// The old block is uncounted first, since a successful realloc may have freed it. With size 0 and
// a null result, nothing is counted again, so the old block counts as freed.
void* realloc(void* block, std::size_t size) {
    uncounted(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc keeps the old block.
    counted(moved != nullptr || size == 0 ? moved : block);
    return moved;
}

void free(void* block) {
    uncounted(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}

// aligned_alloc and posix_memalign go through memalign, so each of their blocks is counted exactly
// once.
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

// Any null result is reported as ENOMEM, and *out is left as it was.
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

}  // extern "C"

namespace {

using FileBytes = std::vector<std::uint8_t>;

// One row of the table: name is printed as the row's kind, and make builds a file of the given
// width and height.
struct Sample {
    const char* name;
    std::function<FileBytes(int, int)> make;
};

webp_tiff_files::RgbaPixels rgba(int width, int height) { return webp_tiff_files::rgbaPattern(width, height, false); }

FileBytes heif(heif_files::Codec codec, int width, int height) {
    heif_files::HeifDescription description;
    description.codec = codec;
    description.pixels = rgba(width, height);
    return heif_files::writeHeif(description);
}

// EXIF orientation 6 is a quarter turn, so the decode must also rotate the picture, and that
// memory counts in the peak.
FileBytes turnedJpeg(int width, int height) {
    return metadata_files::withJpegExif(bench_pictures::jpeg(width, height),
                                        metadata_files::exifWithOrientation(6, false));
}

FileBytes p3Jpeg(int width, int height) {
    return metadata_files::withJpegProfile(bench_pictures::jpeg(width, height),
                                           metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3));
}

// Takes the format's own EXIF-inserting function, so the PNG and the CMYK JPEG share one way of
// adding the quarter turn.
FileBytes turned(FileBytes (*withExif)(const FileBytes&, const FileBytes&), const FileBytes& file) {
    return withExif(file, metadata_files::exifWithOrientation(6, false));
}

FileBytes turnedCmykJpeg(int width, int height) {
    jpeg_png_files::JpegDescription description;
    description.width = width;
    description.height = height;
    description.colours = jpeg_png_files::JpegColours::Cmyk;
    description.progressive = true;
    return turned(metadata_files::withJpegExif, jpeg_png_files::writeJpeg(description));
}

FileBytes turnedPng(int width, int height) { return turned(metadata_files::withPngExif, bench_pictures::png(width, height)); }

FileBytes turnedLosslessWebP(int width, int height) {
    return webp_tiff_files::writeLosslessWebPWith(webp_tiff_files::rgbaPattern(width, height, true),
                                                  metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3),
                                                  metadata_files::exifWithOrientation(6, false));
}

FileBytes heifWithAlpha(heif_files::Codec codec, int width, int height) {
    heif_files::HeifDescription description;
    description.codec = codec;
    description.pixels = webp_tiff_files::rgbaPattern(width, height, true);
    description.withAlpha = true;
    description.orientation = 6;
    return heif_files::writeHeif(description);
}

// The pattern's samples are thrown away and replaced with counting bytes that wrap at 256.
FileBytes turnedTiff(int width, int height) {
    webp_tiff_files::TiffDescription description = webp_tiff_files::rgbTiffOf(rgba(width, height));
    description.colours = webp_tiff_files::TiffColours::Rgba;
    description.bitsPerSample = 16;
    description.samples.clear();
    for (int i = 0; i < width * height * 4; ++i) description.samples.push_back(static_cast<std::uint8_t>(i));
    description.orientation = 6;
    return webp_tiff_files::writeTiff(description);
}

FileBytes bmp32(int width, int height) {
    bmp_icon_files::BmpDescription description;
    description.width = width;
    description.height = height;
    description.bitCount = 32;
    description.pixels = bmp_icon_files::colourPattern(width, height);
    return bmp_icon_files::writeBmp(description);
}

// Two identical frames, so the decode holds more than one frame's worth of work.
FileBytes animatedWebP(int width, int height) {
    return webp_tiff_files::writeAnimatedWebP(std::vector<webp_tiff_files::RgbaPixels>(2, rgba(width, height)));
}

FileBytes tiff(int width, int height) { return webp_tiff_files::writeTiff(webp_tiff_files::rgbTiffOf(rgba(width, height))); }

// The order here is the order of the printed rows. The "icon 256" entry ignores width and height,
// so its pixels column shows the icon's own size.
std::vector<Sample> samples() {
    return {
        {"JPEG", [](int w, int h) { return bench_pictures::jpeg(w, h); }},
        {"JPEG turned", turnedJpeg},
        {"JPEG Display P3", p3Jpeg},
        {"JPEG CMYK turned", turnedCmykJpeg},
        {"PNG turned", turnedPng},
        {"WebP P3 turned", turnedLosslessWebP},
        {"HEIC alpha turned", [](int w, int h) { return heifWithAlpha(heif_files::Codec::Hevc, w, h); }},
        {"AVIF alpha turned", [](int w, int h) { return heifWithAlpha(heif_files::Codec::Av1, w, h); }},
        {"PNG RGBA", [](int w, int h) { return bench_pictures::png(w, h); }},
        {"BMP 24-bit", [](int w, int h) { return bench_pictures::bmp24(w, h); }},
        {"BMP 8-bit", [](int w, int h) { return bench_pictures::bmp8(w, h); }},
        {"GIF", [](int w, int h) { return bench_pictures::gif(w, h); }},
        {"PCX 8-bit", [](int w, int h) { return bench_pictures::pcx8(w, h); }},
        {"icon 256", [](int, int) { return bench_pictures::icon(256); }},
        {"WebP lossy", [](int w, int h) { return webp_tiff_files::writeLossyWebP(rgba(w, h), 90); }},
        {"WebP lossless", [](int w, int h) { return webp_tiff_files::writeLosslessWebP(rgba(w, h)); }},
        {"WebP animated", animatedWebP},
        {"TIFF", tiff},
        {"TIFF 16-bit turned", turnedTiff},
        {"BMP 32-bit", bmp32},
        {"HEIC", [](int w, int h) { return heif(heif_files::Codec::Hevc, w, h); }},
        {"AVIF", [](int w, int h) { return heif(heif_files::Codec::Av1, w, h); }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    // Both sides come from the command line or neither does; with no arguments the picture is 2000
    // x 1500.
    const int width = argc == 3 ? std::atoi(argv[1]) : 2000;
    const int height = argc == 3 ? std::atoi(argv[2]) : 1500;
    std::printf("%-16s %10s %12s %8s %8s\n", "kind", "pixels", "peak bytes", "per px", "stated");
    for (const Sample& sample : samples()) {
        const FileBytes file = sample.make(width, height);
        const ByteView data{file.data(), file.size()};
        // The pixel count comes from what the headers announce, not from the decoded result. A
        // file whose size cannot be read gets a "no size" row and is skipped.
        const std::optional<PictureSize> size = readPictureSize(data);
        if (!size) {
            std::printf("%-16s no size\n", sample.name);
            continue;
        }
        // For example, 2000 x 1500 is 3,000,000 pixels, so a peak of 12,000,000 bytes prints as
        // 4.00 per px.
        const std::int64_t pixels = size->width * size->height;
        // A small square, so that the decode's own memory is what shows.
        const SquareLook look = squareLook(8, FitChoice{}, DecodeOptions{}, commandLineDrawing);
        // Memory still held at this point, such as the file bytes and the sample list, falls into
        // before and is left out. Setting peak to before drops the previous sample's high-water
        // mark, so only this draw raises it.
        const std::int64_t before = held.load();
        peak = before;
        // A draw that fails still has its memory reported; the row is marked "(not drawn)".
        const bool drawn = drawFittedSquare(data, look).has_value();
        const std::int64_t used = peak.load() - before;
        // The stated column is decodeBytesPerPixel for the same bytes. It sits beside the measured
        // per-pixel figure so the budget's reservation can be checked against it.
        std::printf("%-16s %10lld %12lld %8.2f %8u%s\n", sample.name, static_cast<long long>(pixels),
                    static_cast<long long>(used), double(used) / double(pixels), decodeBytesPerPixel(data),
                    drawn ? "" : "  (not drawn)");
    }
    return 0;
}
