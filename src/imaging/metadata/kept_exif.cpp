/*
 * Reads the EXIF fields worth keeping from a block with the TIFF structure, and writes them anew
 * as a fresh block. readKeptExifFields makes two walks over one TiffFields reader. The first walk
 * reads the five ASCII fields of the first directory and the offset of the EXIF directory. The
 * second walk reads the two dates from that EXIF directory. keptExifOf chains storedExif, this
 * reader and writeExif.
 */
#include "imaging/metadata/kept_exif.h"

#include <optional>

#include "imaging/metadata/exif_writer.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/metadata/tiff_fields.h"

namespace {

// These are the entry types the EXIF directory link may carry: a 32-bit unsigned value, or the
// TIFF IFD type.
constexpr std::uint16_t longType = 4;
constexpr std::uint16_t ifdType = 13;

}  // namespace

KeptExifFields readKeptExifFields(ByteView tiff) {
    KeptExifFields kept;
    std::optional<TiffFields> opened = TiffFields::of(tiff);
    if (!opened) return kept;
    TiffFields& fields = *opened;
    const auto ascii = [&fields](std::uint16_t type, std::uint32_t count) {
        return fields.ascii(type, count, maxKeptExifValue);
    };
    // This stays 0 when there is no valid link. walkTiffDirectory passes over any offset below the
    // header length, so the second walk then visits nothing.
    std::uint32_t exifDirectory = 0;
    const std::uint32_t firstDirectory = fields.firstDirectory();
    walkTiffDirectory(fields, firstDirectory, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count) {
        switch (tag) {
        case exif_tags::imageDescription: kept.description = ascii(type, count); break;
        case exif_tags::make: kept.make = ascii(type, count); break;
        case exif_tags::model: kept.model = ascii(type, count); break;
        case exif_tags::artist: kept.artist = ascii(type, count); break;
        case exif_tags::copyright: kept.copyright = ascii(type, count); break;
        case exif_tags::exifDirectory:
            // The count must be 1 so that the value field holds the offset itself. u32 reads that
            // offset because the reader stands on the value field.
            if ((type == longType || type == ifdType) && count == 1) exifDirectory = fields.u32();
            break;
        default: break;
        }
    });
    walkTiffDirectory(fields, exifDirectory, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count) {
        if (tag == exif_tags::dateTimeOriginal) kept.dateTaken = ascii(type, count);
        if (tag == exif_tags::offsetTimeOriginal) kept.offsetTaken = ascii(type, count);
    });
    return kept;
}

// A file without EXIF gives an empty view, which TiffFields::of refuses. The kept fields are then
// all empty, and writeExif returns empty.
Bytes keptExifOf(ByteView pictureFile) { return writeExif(readKeptExifFields(storedExif(pictureFile))); }
