/*
 * Draws pictures into squares that keep their transparency, and converts those squares between
 * premultiplied and straight alpha. clearSquareOf stretches the picture's premultiplied rows over
 * a new square with all four bytes kept. straightenAlpha then divides each colour channel by its
 * alpha. compositeOnto and anyTransparent take such straight-alpha squares afterwards, making them
 * opaque or testing them. Each pixel holds alpha in its top byte and the colour channels in the
 * three bytes below it.
 */
#include "imaging/draw/clear_square.h"

#include <algorithm>

#include "imaging/rows/alpha_rows.h"
#include "imaging/formats/picture_formats.h"

bool mayBeTransparent(PictureKind kind) {
    const PixelFormat format = pixelFormatOf(kind);
    return format == PixelFormat::Bgra || format == PixelFormat::IconImage;
}

void drawKeepingAlpha(const RowSource& rows, Raster& target, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, StretchQuality quality) {
    stretchDrawWithAlpha(rows, target, x, y, width, height, quality);
}

// A premultiplied channel is at most its alpha, so the straight one is at
// most 255 but for rounding.
bool straightenAlpha(Raster& square) {
    bool transparent = false;
    for (std::int32_t y = 0; y < square.height(); ++y) {
        std::uint32_t* row = square.row(y);
        for (std::int32_t x = 0; x < square.width(); ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            // At alpha 255 a premultiplied pixel already equals its straight one.
            if (alpha == 255) continue;
            transparent = true;
            std::uint32_t straight = alpha << 24;
            // Alpha 0 skips the loop, leaving the pixel all zero. For channel 64 at alpha 128,
            // (16320 + 64) / 128 = 128.
            for (int shift = 0; shift <= 16 && alpha != 0; shift += 8) {
                const std::uint32_t channel = (row[x] >> shift) & 0xFF;
                straight |= std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha) << shift;
            }
            row[x] = straight;
        }
    }
    return transparent;
}

void compositeOnto(Raster& square, std::uint32_t colour) {
    const std::uint32_t ground = pixelFromColour(colour);
    for (std::int32_t y = 0; y < square.height(); ++y) {
        std::uint32_t* row = square.row(y);
        for (std::int32_t x = 0; x < square.width(); ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            std::uint32_t blended = 0xFF000000;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t over = (row[x] >> shift) & 0xFF;
                const std::uint32_t under = (ground >> shift) & 0xFF;
                // The + 127 rounds to nearest: white at alpha 128 over black gives (32640 + 127) /
                // 255 = 128.
                blended |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
            }
            row[x] = blended;
        }
    }
}

bool anyTransparent(const Raster& square) {
    for (std::int32_t y = 0; y < square.height(); ++y) {
        const std::uint32_t* row = square.row(y);
        for (std::int32_t x = 0; x < square.width(); ++x) {
            if ((row[x] >> 24) != 255) return true;
        }
    }
    return false;
}

std::optional<Raster> clearSquareOf(const Picture& picture, std::int32_t edge, const DrawingStyle& style) {
    const std::unique_ptr<RowSource> rows = premultipliedRows(picture, style.paper);
    if (!rows) return std::nullopt;
    std::optional<Raster> square = Raster::create(edge, edge);
    if (!square) return std::nullopt;
    drawKeepingAlpha(*rows, *square, 0, 0, edge, edge, style.quality);
    // Runs only after the stretch, which must average premultiplied values so that clear pixels
    // lend no colour to their neighbours.
    straightenAlpha(*square);
    return square;
}
