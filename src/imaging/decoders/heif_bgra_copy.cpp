/*
 * Copies the part of libheif's decoded frame that a picture covers into the picture's buffer as
 * blue, green, red and alpha. planeHolding finds a plane's rows and stride and checks that they
 * cover the region; rowStart then turns a region row into a pointer, and both copies use the two.
 * The interleaved copy walks every row on the calling thread. The planar copy splits the rows into
 * pieces of rowsAPiece for runPieces. The buffer is written from its start, row after row with no
 * gaps, so it must hold region width × height × bgraBytesPerPixel bytes.
 */
#include "imaging/decoders/heif_bgra_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/pixel_layout.h"
#include "imaging/rows/worker_pool.h"

namespace {

// One plane of the library's frame, read only.
struct Plane {
    const std::uint8_t* rows = nullptr;
    std::size_t stride = 0;
};

// The plane, when it holds the region with bytesPerSample bytes a sample.
std::optional<Plane> planeHolding(const heif_image* image, heif_channel channel, PictureRegion region,
                                  std::size_t bytesPerSample) {
    int stride = 0;
    const std::uint8_t* rows = heif_image_get_plane_readonly(image, channel, &stride);
    // right is the column just past the region. For example, left 8 and width 100 give 108: the
    // plane must be at least 108 samples wide, and its stride at least 432 bytes at 4 bytes a
    // sample. A negative stride counts as 0 and fails the check for any region with a nonzero
    // width.
    const std::size_t right = static_cast<std::size_t>(region.left) + static_cast<std::size_t>(region.width);
    if (rows == nullptr || heif_image_get_width(image, channel) < std::int64_t(right) ||
        heif_image_get_height(image, channel) < std::int64_t(region.top) + region.height ||
        static_cast<std::size_t>(std::max(stride, 0)) < right * bytesPerSample) {
        return std::nullopt;
    }
    return Plane{rows, static_cast<std::size_t>(stride)};
}

// Where the region's pixel at column 0 of row y (counted from its top)
// lies in the plane.
const std::uint8_t* rowStart(const Plane& plane, PictureRegion region, std::int64_t y, std::size_t bytesPerSample) {
    // The offset is computed in size_t, so large strides times rows do not overflow int.
    return plane.rows + static_cast<std::size_t>(region.top + y) * plane.stride +
           static_cast<std::size_t>(region.left) * bytesPerSample;
}

// Rows a piece of the worker pool's job: enough that a piece is worth a
// hand-over, few enough that the pieces share out evenly.
constexpr std::size_t rowsAPiece = 64;

}  // namespace

bool copyInterleavedRgbaAsBgra(const heif_image* image, PictureRegion region, bool premultiplied, Bytes& pixels) {
    const std::optional<Plane> plane = planeHolding(image, heif_channel_interleaved, region, bgraBytesPerPixel);
    if (!plane) return false;
    const auto width = static_cast<std::size_t>(region.width);
    std::uint8_t* to = pixels.data();
    for (std::int64_t y = 0; y < region.height; ++y) {
        const std::uint8_t* from = rowStart(*plane, region, y, bgraBytesPerPixel);
        for (std::size_t x = 0; x < width; ++x, from += bgraBytesPerPixel, to += bgraBytesPerPixel) {
            // The library stores red, green, blue, alpha in that order, and the buffer wants the
            // first three reversed. Alpha is read once because every channel's unpremultiplying
            // needs it.
            const std::uint8_t alpha = from[3];
            to[0] = premultiplied ? straightChannel(from[2], alpha) : from[2];
            to[1] = premultiplied ? straightChannel(from[1], alpha) : from[1];
            to[2] = premultiplied ? straightChannel(from[0], alpha) : from[0];
            to[3] = alpha;
        }
    }
    return true;
}

bool copyRgbPlanesAsBgra(const heif_image* image, PictureRegion region, Bytes& pixels) {
    const std::optional<Plane> red = planeHolding(image, heif_channel_R, region, 1);
    const std::optional<Plane> green = planeHolding(image, heif_channel_G, region, 1);
    const std::optional<Plane> blue = planeHolding(image, heif_channel_B, region, 1);
    if (!red || !green || !blue) return false;
    const auto width = static_cast<std::size_t>(region.width);
    const auto height = static_cast<std::size_t>(region.height);
    std::uint8_t* const picture = pixels.data();
    // Piece n writes only rows n × 64 up to the next piece's first row. No two pieces share an
    // output row, so they can run at once without locking.
    const auto copyRows = [&](std::size_t piece) {
        const std::size_t end = std::min(height, (piece + 1) * rowsAPiece);
        for (std::size_t y = piece * rowsAPiece; y < end; ++y) {
            const std::uint8_t* r = rowStart(*red, region, std::int64_t(y), 1);
            const std::uint8_t* g = rowStart(*green, region, std::int64_t(y), 1);
            const std::uint8_t* b = rowStart(*blue, region, std::int64_t(y), 1);
            std::uint8_t* to = picture + y * width * bgraBytesPerPixel;
            for (std::size_t x = 0; x < width; ++x, to += bgraBytesPerPixel) {
                to[0] = b[x];
                to[1] = g[x];
                to[2] = r[x];
                // This path is only for an opaque picture, so alpha is fixed at full.
                to[3] = 255;
            }
        }
    };
    // The piece count is rounded up. For example, 130 rows give 3 pieces, and the last one holds
    // rows 128 and 129.
    runPieces((height + rowsAPiece - 1) / rowsAPiece, copyRows);
    return true;
}
