#include "imaging/metadata/kept_exif.h"

#include <cstring>

#include "imaging/formats/byte_reader.h"
#include "imaging/metadata/exif_writer.h"
#include "imaging/metadata/picture_metadata.h"

namespace {

constexpr std::size_t headerLength = 8;
constexpr std::size_t entryLength = 12;
constexpr std::uint16_t asciiType = 2;
constexpr std::uint16_t longType = 4;
constexpr std::uint16_t ifdType = 13;

// A bounds-checked reader in the byte order the block declares.
class TiffFields {
public:
    TiffFields(ByteView tiff, bool bigEndian) : tiff_(tiff), reader_(tiff), bigEndian_(bigEndian) {}

    std::uint16_t u16() { return bigEndian_ ? reader_.u16BigEndian() : reader_.u16(); }
    std::uint32_t u32() { return bigEndian_ ? reader_.u32BigEndian() : reader_.u32(); }
    void seek(std::size_t offset) { reader_.seek(offset); }
    std::size_t position() const { return reader_.position(); }
    std::size_t remaining() const { return reader_.remaining(); }
    bool ok() const { return reader_.ok(); }

    // The ASCII value of an entry whose type and count were read, the
    // reader standing on its value field; closing zeros dropped. Values of
    // up to four bytes lie in the field itself.
    ByteView ascii(std::uint16_t type, std::uint32_t count) {
        const std::size_t field = reader_.position();
        const std::uint32_t offset = u32();
        if (!reader_.ok() || type != asciiType || count == 0 || count > maxKeptExifValue) return {};
        const std::size_t at = count <= 4 ? field : offset;
        if (at > tiff_.size || count > tiff_.size - at) return {};
        std::size_t length = count;
        while (length > 0 && tiff_.data[at + length - 1] == 0) --length;
        return {tiff_.data + at, length};
    }

private:
    ByteView tiff_;
    ByteReader reader_;
    bool bigEndian_;
};

// Calls visit(tag, type, count, fields) for each entry of the directory at
// offset, the reader on the entry's value field. A directory the block
// cannot hold is passed over whole.
template <typename Visit>
void walkDirectory(TiffFields& fields, std::uint32_t offset, Visit visit) {
    if (offset < headerLength) return;
    fields.seek(offset);
    const std::uint16_t entries = fields.u16();
    if (!fields.ok() || std::size_t(entries) * entryLength > fields.remaining()) return;
    const std::size_t first = fields.position();
    for (std::uint16_t i = 0; i < entries; ++i) {
        fields.seek(first + std::size_t(i) * entryLength);
        const std::uint16_t tag = fields.u16();
        const std::uint16_t type = fields.u16();
        const std::uint32_t count = fields.u32();
        visit(tag, type, count);
    }
}

}  // namespace

KeptExifFields readKeptExifFields(ByteView tiff) {
    KeptExifFields kept;
    if (tiff.size < headerLength) return kept;
    const bool little = std::memcmp(tiff.data, "II*\0", 4) == 0;
    const bool big = std::memcmp(tiff.data, "MM\0*", 4) == 0;
    if (!little && !big) return kept;
    TiffFields fields(tiff, big);
    fields.seek(4);
    const std::uint32_t first = fields.u32();
    std::uint32_t exifDirectory = 0;
    walkDirectory(fields, first, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count) {
        switch (tag) {
        case exif_tags::imageDescription: kept.description = fields.ascii(type, count); break;
        case exif_tags::make: kept.make = fields.ascii(type, count); break;
        case exif_tags::model: kept.model = fields.ascii(type, count); break;
        case exif_tags::artist: kept.artist = fields.ascii(type, count); break;
        case exif_tags::copyright: kept.copyright = fields.ascii(type, count); break;
        case exif_tags::exifDirectory:
            if ((type == longType || type == ifdType) && count == 1) exifDirectory = fields.u32();
            break;
        default: break;
        }
    });
    walkDirectory(fields, exifDirectory, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count) {
        if (tag == exif_tags::dateTimeOriginal) kept.dateTaken = fields.ascii(type, count);
        if (tag == exif_tags::offsetTimeOriginal) kept.offsetTaken = fields.ascii(type, count);
    });
    return kept;
}

Bytes keptExifOf(ByteView pictureFile) { return writeExif(readKeptExifFields(storedExif(pictureFile))); }
