#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "imaging/formats/byte_reader.h"

// The fields of a TIFF structure, as an EXIF block holds one: read through
// a bounds-checked reader in the byte order its header declares, "II"
// (little-endian) or "MM" (big-endian).
class TiffFields {
public:
    // Nothing when the block does not begin with a TIFF header.
    static std::optional<TiffFields> of(ByteView tiff);

    // Where the first directory lies, as the header says.
    std::uint32_t firstDirectory();

    std::uint16_t u16() { return bigEndian_ ? reader_.u16BigEndian() : reader_.u16(); }
    std::uint32_t u32() { return bigEndian_ ? reader_.u32BigEndian() : reader_.u32(); }
    void seek(std::size_t offset) { reader_.seek(offset); }
    std::size_t position() const { return reader_.position(); }
    std::size_t remaining() const { return reader_.remaining(); }
    bool ok() const { return reader_.ok(); }

    // The ASCII value, of at most longest bytes, of an entry whose type and
    // count were read, the reader standing on its value field; closing
    // zeros dropped. Values of up to four bytes lie in the field itself.
    ByteView ascii(std::uint16_t type, std::uint32_t count, std::size_t longest);

    static constexpr std::size_t headerLength = 8;
    static constexpr std::size_t entryLength = 12;

private:
    TiffFields(ByteView tiff, bool bigEndian) : tiff_(tiff), reader_(tiff), bigEndian_(bigEndian) {}

    ByteView tiff_;
    ByteReader reader_;
    bool bigEndian_;
};

// Calls visit(tag, type, count) for each entry of the directory at offset,
// the reader standing on the entry's value field. A directory the block
// cannot hold, or one said to lie in the header, is passed over whole,
// before any entry. The links between directories are never followed.
template <typename Visit>
void walkTiffDirectory(TiffFields& fields, std::uint32_t offset, Visit visit) {
    if (offset < TiffFields::headerLength) return;
    fields.seek(offset);
    const std::uint16_t entries = fields.u16();
    if (!fields.ok() || std::size_t(entries) * TiffFields::entryLength > fields.remaining()) return;
    const std::size_t first = fields.position();
    for (std::uint16_t i = 0; i < entries; ++i) {
        fields.seek(first + std::size_t(i) * TiffFields::entryLength);
        const std::uint16_t tag = fields.u16();
        const std::uint16_t type = fields.u16();
        const std::uint32_t count = fields.u32();
        visit(tag, type, count);
    }
}
