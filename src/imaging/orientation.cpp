#include "imaging/orientation.h"

#include <cstddef>

#include "imaging/picture.h"
#include "imaging/pixel_layout.h"

namespace {

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The stored pixel that shows at (x, y) of the upright picture, for a
// stored raster of width x height.
Point storedPointOf(Orientation orientation, std::int64_t x, std::int64_t y, std::int64_t width,
                    std::int64_t height) {
    switch (orientation) {
    case Orientation::AsStored: break;
    case Orientation::MirrorAcross: return {width - 1 - x, y};
    case Orientation::Turn180: return {width - 1 - x, height - 1 - y};
    case Orientation::MirrorUpDown: return {x, height - 1 - y};
    case Orientation::Transpose: return {y, x};
    case Orientation::TurnClockwise: return {y, height - 1 - x};
    case Orientation::Transverse: return {width - 1 - y, height - 1 - x};
    case Orientation::TurnAnticlockwise: return {width - 1 - y, x};
    }
    return {x, y};
}

// A raster of packed rows, top row first or bottom row first.
struct PackedLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::size_t bytesPerPixel = 0;
    bool bottomRowFirst = false;

    // The index of the pixel at (x, y), counted from the raster's start.
    std::int64_t pixelIndex(Point point) const {
        const std::int64_t row = bottomRowFirst ? height - 1 - point.y : point.y;
        return row * width + point.x;
    }
};

// The bytes a pixel of a packed format; 0 for the others, which are not
// turned.
std::size_t bytesPerPixelOf(PixelFormat format) {
    switch (format) {
    case PixelFormat::BgrBottomUp: return bgrBytesPerPixel;
    case PixelFormat::Bgra: return bgraBytesPerPixel;
    default: return 0;
    }
}

// Copies the stored raster into the upright one. The stored pixel of an
// upright pixel moves by a fixed step along a row and by another from row
// to row, so each is found with two additions.
void copyTurned(const std::uint8_t* stored, const PackedLayout& from, Orientation orientation, std::uint8_t* upright,
                const PackedLayout& to) {
    const auto indexAt = [&](std::int64_t x, std::int64_t y) {
        return from.pixelIndex(storedPointOf(orientation, x, y, from.width, from.height));
    };
    const std::int64_t origin = indexAt(0, 0);
    const std::int64_t stepAcross = to.width > 1 ? indexAt(1, 0) - origin : 0;
    const std::int64_t stepDown = to.height > 1 ? indexAt(0, 1) - origin : 0;
    const std::size_t pixelBytes = from.bytesPerPixel;
    for (std::int64_t y = 0; y < to.height; ++y) {
        std::uint8_t* out = upright + std::size_t(to.pixelIndex({0, y})) * pixelBytes;
        std::int64_t index = origin + y * stepDown;
        for (std::int64_t x = 0; x < to.width; ++x, index += stepAcross, out += pixelBytes) {
            const std::uint8_t* in = stored + std::size_t(index) * pixelBytes;
            for (std::size_t b = 0; b < pixelBytes; ++b) out[b] = in[b];
        }
    }
}

}  // namespace

Orientation orientationFromTag(std::uint32_t value) {
    if (value < 1 || value > 8) return Orientation::AsStored;
    return static_cast<Orientation>(value);
}

bool swapsSides(Orientation orientation) { return static_cast<int>(orientation) >= 5; }

void copyUpright(const std::uint8_t* stored, std::int32_t width, std::int32_t height, std::size_t bytesPerPixel,
                 Orientation orientation, std::uint8_t* upright) {
    const PackedLayout from{width, height, bytesPerPixel, false};
    const PackedLayout to = swapsSides(orientation) ? PackedLayout{height, width, bytesPerPixel, false} : from;
    copyTurned(stored, from, orientation, upright, to);
}

bool turnUpright(Picture& picture, Orientation orientation) {
    const std::size_t bytesPerPixel = bytesPerPixelOf(picture.pixelFormat);
    if (orientation == Orientation::AsStored || bytesPerPixel == 0) return true;
    const bool bottomRowFirst = picture.pixelFormat == PixelFormat::BgrBottomUp;
    const PackedLayout from{picture.width, picture.height, bytesPerPixel, bottomRowFirst};
    PackedLayout to = from;
    if (swapsSides(orientation)) {
        to.width = from.height;
        to.height = from.width;
    }
    if (picture.pixels.size() != std::size_t(from.width * from.height) * bytesPerPixel) return false;
    Bytes upright = Bytes::tryOfSize(picture.pixels.size());
    if (upright.empty()) return false;
    copyTurned(picture.pixels.data(), from, orientation, upright.data(), to);
    picture.pixels = std::move(upright);
    picture.width = static_cast<std::int32_t>(to.width);
    picture.height = static_cast<std::int32_t>(to.height);
    return true;
}
