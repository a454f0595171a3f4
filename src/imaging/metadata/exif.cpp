#include "imaging/metadata/exif.h"

#include <cstring>

#include "imaging/formats/byte_reader.h"

namespace {

constexpr std::uint16_t orientationTag = 0x0112;
constexpr std::uint16_t shortType = 3;
constexpr std::size_t entryLength = 12;
constexpr std::size_t headerLength = 8;

// A bounds-checked reader in the byte order the block declares.
class TiffReader {
public:
    TiffReader(ByteView tiff, bool bigEndian) : reader_(tiff), bigEndian_(bigEndian) {}

    std::uint16_t u16() { return bigEndian_ ? reader_.u16BigEndian() : reader_.u16(); }
    std::uint32_t u32() { return bigEndian_ ? reader_.u32BigEndian() : reader_.u32(); }
    void seek(std::size_t offset) { reader_.seek(offset); }
    void skip(std::size_t count) { reader_.skip(count); }
    std::size_t remaining() const { return reader_.remaining(); }
    bool ok() const { return reader_.ok(); }

private:
    ByteReader reader_;
    bool bigEndian_;
};

// The value of the orientation entry whose type and count were read; the
// value sits in the first two bytes of the entry's value field.
Orientation orientationOfEntry(TiffReader& reader, std::uint16_t type, std::uint32_t count) {
    const std::uint16_t value = reader.u16();
    if (!reader.ok() || type != shortType || count != 1) return Orientation::AsStored;
    return orientationFromTag(value);
}

}  // namespace

Orientation readExifOrientation(ByteView tiff) {
    if (tiff.size < headerLength) return Orientation::AsStored;
    const bool little = std::memcmp(tiff.data, "II*\0", 4) == 0;
    const bool big = std::memcmp(tiff.data, "MM\0*", 4) == 0;
    if (!little && !big) return Orientation::AsStored;
    TiffReader reader(tiff, big);
    reader.skip(4);
    const std::uint32_t directory = reader.u32();
    if (directory < headerLength) return Orientation::AsStored;
    reader.seek(directory);
    const std::uint16_t entries = reader.u16();
    // A count the block cannot hold is refused whole, before any entry.
    if (!reader.ok() || std::size_t(entries) * entryLength > reader.remaining()) return Orientation::AsStored;
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::uint16_t tag = reader.u16();
        const std::uint16_t type = reader.u16();
        const std::uint32_t count = reader.u32();
        if (tag == orientationTag) return orientationOfEntry(reader, type, count);
        reader.skip(4);
    }
    return Orientation::AsStored;
}

ByteView exifOfJpegSegment(ByteView segment) {
    constexpr std::size_t markLength = 6;
    if (segment.size < markLength || std::memcmp(segment.data, "Exif\0\0", markLength) != 0) return {};
    return {segment.data + markLength, segment.size - markLength};
}
