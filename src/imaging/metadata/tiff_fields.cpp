/*
 * Opens a TIFF header in either byte order, then reads offsets and ASCII entry values through one
 * bounds-checked reader.
 */
#include "imaging/metadata/tiff_fields.h"

#include <cstring>

namespace {

constexpr std::uint16_t asciiType = 2;

}  // namespace

std::optional<TiffFields> TiffFields::of(ByteView tiff) {
    if (tiff.size < headerLength) return std::nullopt;
    const bool little = std::memcmp(tiff.data, "II*\0", 4) == 0;
    const bool big = std::memcmp(tiff.data, "MM\0*", 4) == 0;
    if (!little && !big) return std::nullopt;
    return TiffFields(tiff, big);
}

std::uint32_t TiffFields::firstDirectory() {
    seek(4);
    return u32();
}

ByteView TiffFields::ascii(std::uint16_t type, std::uint32_t count, std::size_t longest) {
    // The field's own position is kept because a value of up to four bytes lies in the field, not
    // at the offset.
    const std::size_t field = reader_.position();
    const std::uint32_t offset = u32();
    if (!reader_.ok() || type != asciiType || count == 0 || count > longest) return {};
    const std::size_t at = count <= 4 ? field : offset;
    // The bound is checked by subtraction, so that at + count cannot overflow.
    if (at > tiff_.size || count > tiff_.size - at) return {};
    // Closing zeros are trimmed. For example, a count of 4 holding "abc" and a zero gives a length
    // of 3, and an all-zero value gives an empty view.
    std::size_t length = count;
    while (length > 0 && tiff_.data[at + length - 1] == 0) --length;
    return {tiff_.data + at, length};
}
