/*
 * Holds a width x height grid of 32-bit pixels: create sizes and zeroes it, fill sets every pixel,
 * and copyTopLeftFrom copies the overlapping top-left part of another raster.
 */
#include "imaging/raster.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/limits.h"
#include "platform/memory.h"

std::optional<Raster> Raster::create(std::int32_t width, std::int32_t height) {
    // A zero or negative side would give no pixels, and would turn into a huge count once cast to
    // size_t.
    if (width <= 0 || height <= 0) return std::nullopt;
    std::size_t count = 0;
    std::size_t bytes = 0;
    // The pixel count and then its byte count both go through multiplySizes, and memoryCanHold
    // must accept the total; any false ends creation with nothing.
    if (!multiplySizes(static_cast<std::size_t>(width), static_cast<std::size_t>(height), count) ||
        !multiplySizes(count, sizeof(std::uint32_t), bytes) || !memoryCanHold(bytes)) {
        return std::nullopt;
    }
    // With nothrow, a failed allocation gives a null pointer instead of an exception, which the
    // next line turns into nothing.
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[count]);
    if (!pixels) return std::nullopt;
    preferHugePages(pixels.get(), bytes);
    std::memset(pixels.get(), 0, bytes);
    return Raster(width, height, std::move(pixels));
}

void Raster::fill(std::uint32_t value) {
    // The product is taken in size_t, so a large width x height does not overflow int32
    // arithmetic.
    std::fill_n(pixels_.get(), static_cast<std::size_t>(width_) * height_, value);
}

void Raster::copyTopLeftFrom(const Raster& source) {
    // Only the common part is copied, and the rest of this raster keeps its pixels: a 100 x 50
    // raster taking from an 80 x 60 one gets 80 columns of 50 rows.
    const std::int32_t columns = std::min(width_, source.width_);
    const std::int32_t rows = std::min(height_, source.height_);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::memcpy(row(y), source.row(y), static_cast<std::size_t>(columns) * sizeof(std::uint32_t));
    }
}
