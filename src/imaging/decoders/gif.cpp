// GIF: the first image of the file, in an 8-bit bitmap block at the image's
// own size; the picture itself takes the logical screen size.

#include <algorithm>

#include "imaging/formats/byte_reader.h"
#include "imaging/decoders/decoders.h"
#include "imaging/decoders/gif_structure.h"
#include "imaging/formats/indexed_block.h"
#include "imaging/limits.h"
#include "imaging/formats/new_picture.h"

namespace {

// Nothing of an extension plays a part in the picture: transparency and
// delays included.
bool skipExtension(ByteReader& reader) {
    const std::optional<std::size_t> headerSize = gif::extensionHeaderSize(reader.u8());
    if (!headerSize || !reader.ok()) return false;
    reader.skip(*headerSize);
    return gif::skipSubBlocks(reader);
}

// Walks the blocks up to the first image separator; false when the data
// holds no image before its trailer or end, or is malformed before it.
bool findFirstImage(ByteReader& reader) {
    for (;;) {
        const std::uint8_t introducer = reader.u8();
        if (!reader.ok()) return false;
        if (introducer == gif::imageSeparator) return true;
        if (introducer != gif::extensionIntroducer || !skipExtension(reader)) return false;
    }
}

// What a GIF says before its first image's data.
struct GifHeader {
    gif::Screen screen;
    gif::ImageDescriptor firstImage;
};

// Reads the logical screen and walks to the first image's descriptor; the
// reader is left at that image's data.
std::optional<GifHeader> readHeader(ByteView data, ByteReader& reader) {
    const std::optional<gif::Screen> screen = gif::readScreen(data, reader);
    if (!screen || !findFirstImage(reader)) return std::nullopt;
    const std::optional<gif::ImageDescriptor> image = gif::readImageDescriptor(reader);
    if (!image) return std::nullopt;
    return GifHeader{*screen, *image};
}

// Entries beyond the file's table stay zero, so an index beyond it draws
// black.
void storeColourTable(ByteView rgb, Bytes& block) {
    std::uint8_t* entry = indexed_block::palette(block);
    for (std::size_t i = 0; i + 2 < rgb.size; i += 3, entry += 4) {
        entry[0] = rgb.data[i + 2];
        entry[1] = rgb.data[i + 1];
        entry[2] = rgb.data[i];
        entry[3] = 0;
    }
}

// The block's entry nearest to black, by the sum of its channels; an entry
// the file's table left unfilled is black itself.
std::uint8_t darkestEntry(const Bytes& block) {
    const std::uint8_t* entries = indexed_block::palette(block);
    std::uint8_t darkest = 0;
    int darkestSum = 3 * 255 + 1;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* entry = entries + 4 * i;
        const int sum = entry[0] + entry[1] + entry[2];
        if (sum < darkestSum) {
            darkest = static_cast<std::uint8_t>(i);
            darkestSum = sum;
        }
    }
    return darkest;
}

// Places decoded indices row by row, in the image's row order, and drops
// whatever comes after the last row. An index beyond the 256 entries of the
// block (minimum code sizes above 8 make them) is drawn black, as one beyond
// the file's table is; when the file's table fills all 256 entries, its
// darkest entry stands in for black.
class PixelPlacer final : public LzwSink {
public:
    PixelPlacer(Bytes& block, bool interlaced)
        : rows_(indexed_block::row(block, 0)),
          rowLength_(indexed_block::rowLength(block)),
          width_(static_cast<std::size_t>(indexed_block::width(block))),
          order_(indexed_block::height(block), interlaced),
          black_(darkestEntry(block)) {}

    bool take(const std::uint16_t* indices, std::size_t count) override {
        while (count > 0 && !order_.done()) {
            const std::size_t n = std::min(count, width_ - x_);
            std::uint8_t* out = rows_ + static_cast<std::size_t>(order_.row()) * rowLength_ + x_;
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = indices[i] <= 0xFF ? static_cast<std::uint8_t>(indices[i]) : black_;
            }
            indices += n;
            count -= n;
            x_ += n;
            if (x_ == width_) {
                x_ = 0;
                order_.next();
            }
        }
        return !order_.done();
    }

private:
    std::uint8_t* rows_;
    std::size_t rowLength_;
    std::size_t width_;
    gif::RowOrder order_;
    std::uint8_t black_;
    std::size_t x_ = 0;
};

}  // namespace

std::optional<PictureSize> readGifSize(ByteView data) {
    ByteReader reader(data);
    const std::optional<GifHeader> header = readHeader(data, reader);
    if (!header) return std::nullopt;
    return PictureSize{std::max(header->screen.width, header->firstImage.width),
                       std::max(header->screen.height, header->firstImage.height)};
}

std::optional<Picture> decodeGif(ByteView data) {
    ByteReader reader(data);
    const std::optional<GifHeader> header = readHeader(data, reader);
    if (!header) return std::nullopt;
    const gif::Screen& screen = header->screen;
    // The image's place on the screen plays no part: it is drawn at the top left.
    const gif::ImageDescriptor& image = header->firstImage;
    // The picture is drawn as a raster of the logical screen size, so that
    // size must be drawable too: an empty screen is refused like a huge one.
    // An image of no pixels has nothing to decode into: refused as well.
    if (!isAcceptedPictureSize(screen.width, screen.height) || !isAcceptedPictureSize(image.width, image.height)) {
        return std::nullopt;
    }

    indexed_block::Layout layout;
    layout.width = image.width;
    layout.height = image.height;
    layout.rowLength = (std::uint32_t(image.width) + 3) & ~std::uint32_t(3);
    layout.planes = 1;
    layout.coloursUsed = 256;
    Bytes block = indexed_block::create(layout);
    if (block.empty()) return std::nullopt;

    // A local table wins over the global one.
    storeColourTable(image.localColourTable.empty() ? screen.colourTable : image.localColourTable, block);
    PixelPlacer placer(block, image.interlaced);
    if (!gif::decodeImageData(reader, placer)) return std::nullopt;

    return pictureOf(PictureKind::Gif, screen.width, screen.height, std::move(block));
}
