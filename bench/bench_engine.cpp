// Prints the speed of the picture engine: each decoder of our own in MB of
// file a second, loading JPEG and PNG against a bare libjpeg / libpng
// decode of the same bytes, and the smoothing stretch of a 6000 x 4000
// raster. A benchmark, not a test: it prints figures and checks nothing.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_decoders.h"
#include "bench/bench_pictures.h"
#include "imaging/decoders/decoders.h"
#include "imaging/draw/stretch.h"
#include "support/bmp_icon_files.h"
#include "support/gif_pcx_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of runs timings of work, in milliseconds.
double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(times);
}

// The time work takes on the clock and on the processors, in milliseconds:
// std::clock counts the processor time of every thread of the program, so
// it shows work done on a second thread even where that thread overlaps.
struct Cost {
    double wall;
    double processor;
};

Cost costOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    const std::clock_t processorStart = std::clock();
    work();
    const double processor = double(std::clock() - processorStart) * 1000 / CLOCKS_PER_SEC;
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), processor};
}

// Medians of the costs of two pieces of work run by turns, so that a change
// in the machine's load falls on both alike.
std::pair<Cost, Cost> medianCostsByTurns(int runs, const std::function<void()>& first,
                                         const std::function<void()>& second) {
    std::vector<double> wall[2];
    std::vector<double> processor[2];
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            const Cost cost = costOf(which == 0 ? first : second);
            wall[which].push_back(cost.wall);
            processor[which].push_back(cost.processor);
        }
    }
    return {{median(wall[0]), median(processor[0])}, {median(wall[1]), median(processor[1])}};
}

void reportDecoder(const char* name, const std::vector<std::uint8_t>& file,
                   std::optional<Picture> (*decode)(ByteView), int runs) {
    const ByteView view{file.data(), file.size()};
    bool decoded = true;
    const double ms = medianMilliseconds(runs, [&] { decoded = decode(view).has_value() && decoded; });
    std::printf("  %-34s %9.1f ms  %8.1f MB/s%s\n", name, ms, file.size() / 1e6 / (ms / 1e3),
                decoded ? "" : "  (FAILED TO DECODE)");
}

void reportPair(const char* name, const std::vector<std::uint8_t>& file, std::optional<Picture> (*decode)(ByteView),
                bool (*bare)(ByteView), int runs) {
    const ByteView view{file.data(), file.size()};
    const double ours = medianMilliseconds(runs, [&] { decode(view); });
    const double plain = medianMilliseconds(runs, [&] { bare(view); });
    std::printf("  %-34s %9.1f ms  bare %9.1f ms  ratio %.3f\n", name, ours, plain, ours / plain);
}

std::optional<Picture> decodeJpegAsLoaded(ByteView data) { return decodeJpeg(data); }

// A camera picture with a Display P3 profile costs the conversion to sRGB
// on top of its decode; the same picture without the profile does not. The
// conversion runs on a thread of its own behind the decode, so on a busy
// machine the time on the clock depends on whether a second processor is
// free; the processor time shows its whole cost either way.
void reportColourProfile(int runs) {
    const std::vector<std::uint8_t> plain = bench_pictures::jpeg(6000, 4000);
    const std::vector<std::uint8_t> tagged = metadata_files::withJpegProfile(
        plain, metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3));
    const auto [with, without] = medianCostsByTurns(
        runs, [&] { decodePicture({tagged.data(), tagged.size()}); },
        [&] { decodePicture({plain.data(), plain.size()}); });
    std::printf("  %-34s %9.1f ms  without %9.1f ms  ratio %.3f\n", "JPEG 6000 x 4000, Display P3", with.wall,
                without.wall, with.wall / without.wall);
    std::printf("  %-34s %9.1f ms  without %9.1f ms  ratio %.3f\n", "  processor time, all threads", with.processor,
                without.processor, with.processor / without.processor);
}

Raster gradientRaster(std::int32_t width, std::int32_t height) {
    Raster raster = *Raster::create(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint32_t* row = raster.row(y);
        for (std::int32_t x = 0; x < width; ++x) row[x] = pixelFromBgr(x * 7 & 0xFF, y * 3 & 0xFF, (x ^ y) & 0xFF);
    }
    return raster;
}

void reportStretch(const Raster& source, std::int32_t edge, int runs) {
    const RasterRows rows(source);
    const double ms = medianMilliseconds(runs, [&] {
        Raster target = *Raster::create(edge, edge);
        stretchDraw(rows, target, 0, 0, edge, edge, StretchQuality::Smooth);
    });
    std::printf("  %d x %d -> %d x %d (area average) %9.1f ms\n", source.width(), source.height(), edge, edge, ms);
}

// Writes the raster as raw red, green, blue bytes, for a peer to resample
// the very same pixels.
void writeRawRgb(const Raster& raster, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(raster.width()));
    for (std::int32_t y = 0; y < raster.height(); ++y) {
        for (std::int32_t x = 0; x < raster.width(); ++x) {
            const std::uint32_t p = raster.pixel(x, y);
            row[3 * x] = static_cast<std::uint8_t>(p >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(p);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}

}  // namespace

// usage: bench_engine [RAW_RGB_OUT]: with a path, the stretched raster is
// also written there.
int main(int argc, char** argv) {
    std::printf("own decoders (median of 5)\n");
    reportDecoder("BMP 24-bit 1920 x 1080", bench_pictures::bmp24(1920, 1080), decodeBmp, 5);
    reportDecoder("BMP 8-bit 1920 x 1080", bench_pictures::bmp8(1920, 1080), decodeBmp, 5);
    reportDecoder("GIF 1000 x 1000", bench_pictures::gif(1000, 1000), decodeGif, 5);
    reportDecoder("PCX 8-bit 1920 x 1080", bench_pictures::pcx8(1920, 1080), decodePcx, 5);
    reportDecoder("ICO 256 x 256 32-bit", bench_pictures::icon(256), decodeIconFile, 5);

    std::printf("loading against the bare library decode (median of 5)\n");
    reportPair("JPEG 6000 x 4000 q90", bench_pictures::jpeg(6000, 4000), decodeJpegAsLoaded, bareJpegDecode, 5);
    reportPair("PNG 4000 x 3000 RGBA", bench_pictures::png(4000, 3000), decodePng, barePngDecode, 5);

    std::printf("colour profile against none, decoded as loaded by turns (median of 5)\n");
    reportColourProfile(5);

    std::printf("stretch (median of 5)\n");
    const Raster source = gradientRaster(6000, 4000);
    reportStretch(source, 420, 5);
    reportStretch(source, 2000, 5);
    if (argc == 2) writeRawRgb(source, argv[1]);
    return 0;
}
