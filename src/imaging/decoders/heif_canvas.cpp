#include "imaging/decoders/heif_canvas.h"

#include <algorithm>
#include <cstdint>

#include "imaging/formats/byte_reader.h"
#include "imaging/limits.h"

namespace {

std::int64_t roundedUpToBlock(std::int64_t side) {
    return (side + largestHeifCodingBlock - 1) / largestHeifCodingBlock * largestHeifCodingBlock;
}

// Some writers (libheif 1.15 among them, for a picture it turns with
// irot) give the ispe the turned size, so a canvas may fit it either way
// round; the bound on its area is the same.
bool fitsEitherWay(PictureSize size, PictureSize bound) {
    return (size.width <= bound.width && size.height <= bound.height) ||
           (size.width <= bound.height && size.height <= bound.width);
}

// The hvcC field that gives the length of the NAL units' length fields,
// less one. libheif reads 4-byte lengths whatever it says; an item whose
// data says otherwise would be cut into other units than it means.
constexpr std::size_t nalLengthFieldAt = 21;

bool hasFourByteLengths(ByteView hvcC) {
    ByteReader reader(hvcC);
    reader.skip(nalLengthFieldAt);
    const unsigned lengthSizeLessOne = reader.u8() & 3;
    return reader.ok() && lengthSizeLessOne == 3;
}

bool hevcLengthsAsLibheifReadsThem(const HeifItem& item) {
    for (const ByteView hvcC : item.hevcConfigurations) {
        if (!hasFourByteLengths(hvcC)) return false;
    }
    return true;
}

// A derived image's canvas: a grid's (version, flags, rows and columns
// less one, then its size) or an overlay's (version, flags, four 16-bit
// fill values, then its size); the sizes take 32 bits when flag 1 is set,
// else 16. Its data must be one extent: libheif and the standard might
// join several differently.
std::optional<PictureSize> derivedCanvas(const HeifItem& item, std::size_t fieldsBeforeSize) {
    if (item.dataExtents.size() != 1) return std::nullopt;
    ByteReader reader(item.dataExtents.front());
    reader.skip(1);  // version
    const bool wide = (reader.u8() & 1) != 0;
    reader.skip(fieldsBeforeSize);
    const std::uint32_t width = wide ? reader.u32BigEndian() : reader.u16BigEndian();
    const std::uint32_t height = wide ? reader.u32BigEndian() : reader.u16BigEndian();
    if (!reader.ok()) return std::nullopt;
    return PictureSize{width, height};
}

bool derivedCanvasFits(const HeifItem& item, PictureSize header) {
    constexpr std::size_t gridFields = 2;     // rows and columns less one
    constexpr std::size_t overlayFields = 8;  // fill values
    const std::optional<PictureSize> canvas = derivedCanvas(item, item.type == "grid" ? gridFields : overlayFields);
    return canvas && fitsEitherWay(*canvas, header);
}

bool isImage(const HeifItem& item) {
    return item.type == "hvc1" || item.type == "av01" || item.type == "grid" || item.type == "iovl";
}

bool itemFits(const HeifItem& item) {
    if (!item.extent || !isAcceptedPictureSize(item.extent->width, item.extent->height)) return false;
    if (item.type == "hvc1") return hevcLengthsAsLibheifReadsThem(item);
    if (item.type == "grid" || item.type == "iovl") return derivedCanvasFits(item, *item.extent);
    return true;
}

}  // namespace

std::optional<PictureSize> largestHeifCanvas(const HeifItems& items) {
    PictureSize largest;
    for (const auto& [id, item] : items) {
        if (!isImage(item)) continue;
        if (!itemFits(item)) return std::nullopt;
        largest.width = std::max(largest.width, roundedUpToBlock(item.extent->width));
        largest.height = std::max(largest.height, roundedUpToBlock(item.extent->height));
    }
    return largest;
}
