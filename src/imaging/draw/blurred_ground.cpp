#include "imaging/draw/blurred_ground.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/rows/cropped_rows.h"
#include "imaging/draw/stretch.h"

namespace {

// The ground is blurred at an eighth of the square's size; its box blur
// reaches a twelfth of that to each side, three times over, which is near
// a Gaussian blur of a sixth of the square.
constexpr std::int32_t reduction = 8;
constexpr std::int32_t radiusShare = 12;
constexpr int blurPasses = 3;

std::uint32_t byteOf(std::uint32_t pixel, int shift) { return pixel >> shift & 0xFF; }

// One pass of a box blur along a line of count pixels, step apart: each
// pixel the mean of those within radius, the line's ends repeated beyond
// it. A running sum keeps it to a few steps a pixel, whatever the radius.
void boxBlurLine(std::uint32_t* line, std::int32_t count, std::ptrdiff_t step, std::int32_t radius,
                 std::vector<std::uint32_t>& copy) {
    copy.resize(count);
    for (std::int32_t i = 0; i < count; ++i) copy[i] = line[i * step];
    const auto at = [&](std::int32_t i) { return copy[std::clamp(i, 0, count - 1)]; };
    std::uint32_t sums[4] = {};
    for (std::int32_t k = -radius; k <= radius; ++k) {
        for (int b = 0; b < 4; ++b) sums[b] += byteOf(at(k), 8 * b);
    }
    const std::uint32_t width = 2 * radius + 1;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t mean = 0;
        for (int b = 0; b < 4; ++b) mean |= ((sums[b] + width / 2) / width) << (8 * b);
        line[i * step] = mean;
        for (int b = 0; b < 4; ++b) sums[b] += byteOf(at(i + radius + 1), 8 * b) - byteOf(at(i - radius), 8 * b);
    }
}

void boxBlur(Raster& raster, std::int32_t radius) {
    std::vector<std::uint32_t> copy;
    const std::ptrdiff_t stride = raster.width();
    for (int pass = 0; pass < blurPasses; ++pass) {
        for (std::int32_t y = 0; y < raster.height(); ++y) boxBlurLine(raster.row(y), raster.width(), 1, radius, copy);
        for (std::int32_t x = 0; x < raster.width(); ++x) {
            boxBlurLine(raster.row(0) + x, raster.height(), stride, radius, copy);
        }
    }
}

// Where a target pixel's centre falls among the source's, in 1/256ths of
// a pixel, held to the first and last pixel.
struct Sample {
    std::int32_t first = 0;
    std::int32_t weight = 0;  // of the pixel after first, 0 to 256
};

Sample sampleAt(std::int32_t target, std::int32_t targetSize, std::int32_t sourceSize) {
    const std::int64_t position =
        (2 * std::int64_t(target) + 1) * sourceSize * 256 / (2 * std::int64_t(targetSize)) - 128;
    const std::int64_t held = std::clamp<std::int64_t>(position, 0, (std::int64_t(sourceSize) - 1) * 256);
    return {static_cast<std::int32_t>(held / 256), static_cast<std::int32_t>(held % 256)};
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::int32_t weightOfB) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t value = (byteOf(a, shift) * (256 - weightOfB) + byteOf(b, shift) * weightOfB + 128) / 256;
        mixed |= value << shift;
    }
    return mixed;
}

// The small ground's colour at a square pixel, between its four nearest
// pixels.
std::uint32_t enlargedAt(const Raster& ground, const Sample& across, const Sample& down) {
    const std::int32_t right = std::min(across.first + 1, ground.width() - 1);
    const std::int32_t below = std::min(down.first + 1, ground.height() - 1);
    const std::uint32_t top = mix(ground.pixel(across.first, down.first), ground.pixel(right, down.first), across.weight);
    const std::uint32_t bottom = mix(ground.pixel(across.first, below), ground.pixel(right, below), across.weight);
    return mix(top, bottom, down.weight);
}

bool within(const PictureRegion& region, std::int32_t x, std::int32_t y) {
    return x >= region.left && x < region.left + region.width && y >= region.top && y < region.top + region.height;
}

}  // namespace

void blurBandsAround(Raster& square, const PictureRegion& picture) {
    const std::int32_t side = std::min(picture.width, picture.height);
    if (side <= 0) return;
    const RasterRows drawn(square);
    const CroppedRows centre(drawn, picture.left + (picture.width - side) / 2, picture.top + (picture.height - side) / 2,
                             side, side);
    const std::int32_t size = std::clamp(square.width() / reduction, 1, side);
    std::optional<Raster> ground = stretchToSize(centre, size, size, StretchQuality::Smooth);
    if (!ground) return;
    boxBlur(*ground, std::max(1, size / radiusShare));

    for (std::int32_t y = 0; y < square.height(); ++y) {
        const Sample down = sampleAt(y, square.height(), size);
        std::uint32_t* row = square.row(y);
        for (std::int32_t x = 0; x < square.width(); ++x) {
            if (!within(picture, x, y)) row[x] = enlargedAt(*ground, sampleAt(x, square.width(), size), down);
        }
    }
}
