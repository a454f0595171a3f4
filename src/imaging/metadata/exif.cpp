/*
 * Finds the Orientation value in an EXIF TIFF block's first directory and strips the "Exif\0\0"
 * mark from a JPEG APP1 segment.
 */
#include "imaging/metadata/exif.h"

#include <cstring>
#include <optional>

#include "imaging/metadata/tiff_fields.h"

namespace {

constexpr std::uint16_t orientationTag = 0x0112;
constexpr std::uint16_t shortType = 3;

}  // namespace

// The value of the first orientation entry sits in the first two bytes of
// its value field.
Orientation readExifOrientation(ByteView tiff) {
    std::optional<TiffFields> fields = TiffFields::of(tiff);
    if (!fields) return Orientation::AsStored;
    std::optional<Orientation> found;
    const auto visit = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count) {
        // Only the first orientation entry counts; any later duplicate is ignored.
        if (tag != orientationTag || found) return;
        const std::uint16_t value = fields->u16();
        // A bad read, type or count still marks the entry found, so a later duplicate cannot
        // override it.
        found = fields->ok() && type == shortType && count == 1 ? orientationFromTag(value) : Orientation::AsStored;
    };
    walkTiffDirectory(*fields, fields->firstDirectory(), visit);
    return found.value_or(Orientation::AsStored);
}

ByteView exifOfJpegSegment(ByteView segment) {
    constexpr std::size_t markLength = 6;
    // A segment shorter than the mark, or without it, gives an empty view.
    if (segment.size < markLength || std::memcmp(segment.data, "Exif\0\0", markLength) != 0) return {};
    return {segment.data + markLength, segment.size - markLength};
}
