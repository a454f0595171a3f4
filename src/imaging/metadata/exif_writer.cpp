#include "imaging/metadata/exif_writer.h"

#include <cstring>
#include <vector>

#include "imaging/formats/little_endian.h"

namespace {

using little_endian::put16;
using little_endian::put32;

constexpr std::size_t headerLength = 8;
constexpr std::size_t entryLength = 12;
constexpr std::size_t countAndLinkLength = 6;  // the entry count before the entries, the link after them
constexpr std::uint16_t asciiType = 2;
constexpr std::uint16_t shortType = 3;
constexpr std::uint16_t longType = 4;
constexpr std::uint16_t undefinedType = 7;
constexpr std::uint16_t upright = 1;
constexpr char exifVersion[] = "0232";

// One entry: its value lies in its own field when it takes four bytes or
// fewer, else in the data after the directories.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t number = 0;  // of a SHORT or LONG
    ByteView bytes;            // of an ASCII (without its zero) or UNDEFINED value
};

std::uint32_t countOf(const Entry& entry) {
    if (entry.type == asciiType) return static_cast<std::uint32_t>(entry.bytes.size + 1);
    if (entry.type == undefinedType) return static_cast<std::uint32_t>(entry.bytes.size);
    return 1;
}

bool isOutside(const Entry& entry) { return entry.type != shortType && entry.type != longType && countOf(entry) > 4; }

// The entries of a directory, in the ascending order of their tags.
void addText(std::vector<Entry>& entries, std::uint16_t tag, ByteView value) {
    if (value.size != 0) entries.push_back({tag, asciiType, 0, value});
}

std::vector<Entry> firstDirectory(const KeptExifFields& fields) {
    std::vector<Entry> entries;
    addText(entries, exif_tags::imageDescription, fields.description);
    addText(entries, exif_tags::make, fields.make);
    addText(entries, exif_tags::model, fields.model);
    entries.push_back({exif_tags::orientation, shortType, upright, {}});
    addText(entries, exif_tags::artist, fields.artist);
    addText(entries, exif_tags::copyright, fields.copyright);
    return entries;
}

std::vector<Entry> exifDirectory(const KeptExifFields& fields) {
    std::vector<Entry> entries;
    if (fields.dateTaken.size == 0 && fields.offsetTaken.size == 0) return entries;
    const ByteView version{reinterpret_cast<const std::uint8_t*>(exifVersion), 4};
    entries.push_back({exif_tags::exifVersion, undefinedType, 0, version});
    addText(entries, exif_tags::dateTimeOriginal, fields.dateTaken);
    addText(entries, exif_tags::offsetTimeOriginal, fields.offsetTaken);
    return entries;
}

std::size_t directoryLength(const std::vector<Entry>& entries) {
    return countAndLinkLength + entryLength * entries.size();
}

std::size_t dataLength(const std::vector<Entry>& entries) {
    std::size_t length = 0;
    for (const Entry& entry : entries) {
        if (isOutside(entry)) length += (countOf(entry) + 1) / 2 * 2;  // values start on even offsets
    }
    return length;
}

void writeValue(std::uint8_t* at, const Entry& entry) {
    if (entry.bytes.size != 0) std::memcpy(at, entry.bytes.data, entry.bytes.size);
}

// Writes the directory at directory, its outside values from data on, and
// gives the offset after them. The block is zeroed already, so every ASCII
// value ends in its zero.
std::size_t writeDirectory(std::uint8_t* block, std::size_t directory, std::size_t data,
                           const std::vector<Entry>& entries) {
    put16(block + directory, static_cast<std::uint32_t>(entries.size()));
    std::uint8_t* out = block + directory + 2;
    for (const Entry& entry : entries) {
        put16(out, entry.tag);
        put16(out + 2, entry.type);
        put32(out + 4, countOf(entry));
        if (entry.type == shortType) {
            put16(out + 8, entry.number);
        } else if (entry.type == longType) {
            put32(out + 8, entry.number);
        } else if (isOutside(entry)) {
            put32(out + 8, static_cast<std::uint32_t>(data));
            writeValue(block + data, entry);
            data += (countOf(entry) + 1) / 2 * 2;
        } else {
            writeValue(out + 8, entry);
        }
        out += entryLength;
    }
    return data;
}

bool isTooLong(const KeptExifFields& fields) {
    for (const ByteView value : {fields.description, fields.make, fields.model, fields.artist, fields.copyright,
                                 fields.dateTaken, fields.offsetTaken}) {
        if (value.size > maxKeptExifValue) return true;
    }
    return false;
}

bool isEmpty(const KeptExifFields& fields) {
    return fields.description.size == 0 && fields.make.size == 0 && fields.model.size == 0 &&
           fields.artist.size == 0 && fields.copyright.size == 0 && fields.dateTaken.size == 0 &&
           fields.offsetTaken.size == 0;
}

}  // namespace

// The layout: the header, the first directory, its values, then the EXIF
// directory and its values. Every value is bounded, so no length here can
// overflow.
Bytes writeExif(const KeptExifFields& fields) {
    if (isEmpty(fields) || isTooLong(fields)) return Bytes();
    std::vector<Entry> first = firstDirectory(fields);
    const std::vector<Entry> exif = exifDirectory(fields);
    if (!exif.empty()) first.push_back({exif_tags::exifDirectory, longType, 0, {}});
    const std::size_t exifAt = headerLength + directoryLength(first) + dataLength(first);
    if (!exif.empty()) first.back().number = static_cast<std::uint32_t>(exifAt);
    const std::size_t total = exifAt + (exif.empty() ? 0 : directoryLength(exif) + dataLength(exif));
    Bytes block = Bytes::tryOfSize(total);
    if (block.empty()) return block;
    std::uint8_t* out = block.data();
    std::memset(out, 0, total);
    std::memcpy(out, "II*\0", 4);
    put32(out + 4, headerLength);
    writeDirectory(out, headerLength, headerLength + directoryLength(first), first);
    if (!exif.empty()) writeDirectory(out, exifAt, exifAt + directoryLength(exif), exif);
    return block;
}
