/*
 * Turns a decoded picture into rows of premultiplied pixels. premultipliedRows picks BgraRows for
 * four-byte pictures and IconRows for icons. Every other kind has its rows from pictureRows
 * wrapped in OwnedOpaqueRows, which owns them and makes each pixel opaque. BgraRows and IconRows
 * read the picture where it lies, so the picture must outlive the rows made from it.
 */
#include "imaging/rows/alpha_rows.h"

#include "imaging/draw/canvas.h"
#include "imaging/rows/picture_rows.h"

namespace {

constexpr std::uint32_t opaque = 0xFF000000;
constexpr std::uint32_t white = 0xFFFFFF;

// Rounds channel x alpha / 255 to the nearest level: a channel of 200 at alpha 128 gives 25727 /
// 255, which is 100.
std::uint32_t premultiply(std::uint32_t channel, std::uint32_t alpha) { return (channel * alpha + 127) / 255; }

std::uint32_t premultipliedPixel(const std::uint8_t* bgra) {
    const std::uint32_t alpha = bgra[3];
    // An opaque pixel needs no multiply. Other pixels pack alpha in the top byte, then red, green
    // and blue.
    if (alpha == 255) return opaque | pixelFromBgr(bgra[0], bgra[1], bgra[2]);
    return alpha << 24 | premultiply(bgra[2], alpha) << 16 | premultiply(bgra[1], alpha) << 8 |
           premultiply(bgra[0], alpha);
}

// Png, WebP, Tiff and Heif: blue, green, red, straight alpha; top row first.
class BgraRows : public RowSource {
public:
    explicit BgraRows(const Picture& picture) : picture_(picture) {}
    std::int32_t width() const override { return picture_.width; }
    std::int32_t height() const override { return picture_.height; }
    void fetchRow(std::int32_t y, std::int32_t from, std::int32_t count, std::uint32_t* out) const override {
        // Four bytes a pixel, rows packed with no padding: pixel (from, y) starts at (y x width +
        // from) x 4.
        const std::uint8_t* p = picture_.pixels.data() + (static_cast<std::size_t>(y) * picture_.width + from) * 4;
        for (std::int32_t x = 0; x < count; ++x, p += 4) out[x] = premultipliedPixel(p);
    }

private:
    const Picture& picture_;
};

// An icon's image: its alpha when it has one, else clear where its AND
// mask is set. A masked pixel whose colour would invert what lies under it
// has no colour of its own to keep, and is clear too.
class IconRows : public RowSource {
public:
    explicit IconRows(const IconImage& icon) : icon_(icon) {}
    std::int32_t width() const override { return icon_.width; }
    std::int32_t height() const override { return icon_.height; }
    void fetchRow(std::int32_t y, std::int32_t from, std::int32_t count, std::uint32_t* out) const override {
        const std::size_t first = static_cast<std::size_t>(y) * icon_.width + from;
        const std::uint8_t* colour = icon_.colour.data() + first * 4;
        for (std::int32_t x = 0; x < count; ++x, colour += 4) {
            if (icon_.hasAlpha) {
                out[x] = premultipliedPixel(colour);
            } else {
                // The mask holds one byte a pixel, at the same index as the colour's four.
                const bool masked = icon_.mask.data()[first + x] != 0;
                out[x] = masked ? 0 : opaque | pixelFromBgr(colour[0], colour[1], colour[2]);
            }
        }
    }

private:
    const IconImage& icon_;
};

// Any other kind: its opaque rows, which it holds.
class OwnedOpaqueRows : public RowSource {
public:
    // opaque_ is built over *rows_, so rows_ must be declared, and so initialised, before it.
    explicit OwnedOpaqueRows(std::unique_ptr<RowSource> rows) : rows_(std::move(rows)), opaque_(*rows_) {}
    std::int32_t width() const override { return opaque_.width(); }
    std::int32_t height() const override { return opaque_.height(); }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override {
        opaque_.fetchRow(y, x, count, out);
    }
    bool needsRowsInOrder() const override { return opaque_.needsRowsInOrder(); }

private:
    std::unique_ptr<RowSource> rows_;
    OpaqueRows opaque_;
};

// Rejects an icon whose colour or mask buffer is shorter than its sides need, so that IconRows
// never reads past them. The product is taken in 64 bits so it cannot overflow.
bool hasIconPixels(const IconImage& icon) {
    if (icon.width <= 0 || icon.height <= 0) return false;
    const std::uint64_t pixels = static_cast<std::uint64_t>(icon.width) * static_cast<std::uint64_t>(icon.height);
    return icon.colour.size() >= pixels * 4 && (icon.hasAlpha || icon.mask.size() >= pixels);
}

}  // namespace

void OpaqueRows::fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const {
    source().fetchRow(y, x, count, out);
    // Setting the top byte makes each fetched pixel fully opaque, whatever the source left there.
    for (std::int32_t i = 0; i < count; ++i) out[i] |= opaque;
}

std::unique_ptr<RowSource> premultipliedRows(const Picture& picture, std::uint32_t paper) {
    // Icons are handled before the pixels check, since an icon's pixels live in the icon and not
    // in picture.pixels.
    if (picture.icon) return hasIconPixels(*picture.icon) ? std::make_unique<IconRows>(*picture.icon) : nullptr;
    if (picture.pixels.empty()) return nullptr;
    if (picture.pixelFormat == PixelFormat::Bgra) return std::make_unique<BgraRows>(picture);
    std::unique_ptr<RowSource> rows = pictureRows(picture, white, WorkCanvas::fillColour, paper);
    if (!rows) return nullptr;
    return std::make_unique<OwnedOpaqueRows>(std::move(rows));
}
