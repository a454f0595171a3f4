#include "imaging/decoders/heif_canvas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoders/heif_items.h"
#include "imaging/decoders/hevc_parameters.h"
#include "imaging/limits.h"

namespace {

// HEVC codes a picture in whole minimum coding blocks, of at most 64
// luma samples a side, and its conformance window crops the padding
// away: a coded frame is at most the picture's size rounded up to a
// multiple of 64. An encoder never needs more; a larger frame is a
// decoder's work and memory that the picture does not account for.
constexpr std::int64_t largestCodingBlock = 64;

std::int64_t roundedUpToBlock(std::int64_t side) {
    return (side + largestCodingBlock - 1) / largestCodingBlock * largestCodingBlock;
}

// Some writers (libheif 1.15 among them, for a picture it turns with
// irot) give the ispe the turned size, so a frame or canvas may fit it
// either way round; the bound on its area is the same.
bool fitsEitherWay(PictureSize size, PictureSize bound) {
    return (size.width <= bound.width && size.height <= bound.height) ||
           (size.width <= bound.height && size.height <= bound.width);
}

bool fitsCodedFrame(PictureSize frame, PictureSize header) {
    return fitsEitherWay(frame, {roundedUpToBlock(header.width), roundedUpToBlock(header.height)});
}

bool fitsCanvas(PictureSize canvas, PictureSize header) { return fitsEitherWay(canvas, header); }

// The item's data joined from its extents, as libheif joins it.
std::vector<std::uint8_t> joinedData(const HeifItem& item) {
    std::vector<std::uint8_t> data;
    for (const ByteView extent : item.dataExtents) data.insert(data.end(), extent.data, extent.data + extent.size);
    return data;
}

// Every SPS of an hvc1 item: those of its hvcC properties, which libheif
// puts before its data, and any in its data, which the decoder would take
// in their place.
bool hevcFramesFit(const HeifItem& item, PictureSize header) {
    const std::vector<std::uint8_t> data = joinedData(item);
    for (const ByteView payload : item.hevcConfigurations) {
        const std::optional<HevcConfiguration> configuration = readHevcConfiguration(payload);
        if (!configuration) return false;
        for (const PictureSize frame : configuration->frameSizes) {
            if (!fitsCodedFrame(frame, header)) return false;
        }
        const std::optional<std::vector<PictureSize>> inData =
            spsFrameSizesIn({data.data(), data.size()}, configuration->nalLengthSize);
        if (!inData) return false;
        for (const PictureSize frame : *inData) {
            if (!fitsCodedFrame(frame, header)) return false;
        }
    }
    return true;
}

// A derived image's canvas: a grid's (version, flags, rows and columns
// less one, then its size) or an overlay's (version, flags, four 16-bit
// fill values, then its size); the sizes take 32 bits when flag 1 is set,
// else 16.
std::optional<PictureSize> derivedCanvas(const HeifItem& item, std::size_t fieldsBeforeSize) {
    const std::vector<std::uint8_t> data = joinedData(item);
    ByteReader reader({data.data(), data.size()});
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
    return canvas && fitsCanvas(*canvas, header);
}

bool isImage(const HeifItem& item) {
    return item.type == "hvc1" || item.type == "av01" || item.type == "grid" || item.type == "iovl";
}

bool itemFits(const HeifItem& item) {
    if (!item.extent || !isAcceptedPictureSize(item.extent->width, item.extent->height)) return false;
    if (item.type == "hvc1") return hevcFramesFit(item, *item.extent);
    if (item.type == "grid" || item.type == "iovl") return derivedCanvasFits(item, *item.extent);
    return true;
}

}  // namespace

std::optional<PictureSize> largestHeifCanvas(ByteView file) {
    const std::optional<HeifItems> items = readHeifItems(file);
    if (!items) return std::nullopt;
    PictureSize largest;
    for (const auto& [id, item] : *items) {
        if (!isImage(item)) continue;
        if (!itemFits(item)) return std::nullopt;
        const PictureSize canvas{roundedUpToBlock(item.extent->width), roundedUpToBlock(item.extent->height)};
        if (canvas.width * canvas.height > largest.width * largest.height) largest = canvas;
    }
    return largest;
}
