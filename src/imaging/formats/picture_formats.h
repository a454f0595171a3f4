#pragma once

// Every kind of picture file the program reads, as one table: how a file
// of the kind is recognised, how it is opened and its header gives its
// size, what its decode costs and how it is decoded, first reduced and
// then exactly, and where it keeps its EXIF block and its ICC profile.
// Recognition, size reading, metadata, decoding and the batch's memory
// budget ask the table, not a switch on the kind, so that a new kind is
// its decoder's own file and one row here (docs/adding-a-format.md).

#include <cstdint>
#include <memory>
#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_size.h"
#include "imaging/formats/picture_source.h"

struct PictureFormat {
    PictureKind kind = PictureKind::None;
    // How its decoded pixels lie.
    PixelFormat pixelFormat = PixelFormat::None;

    // Whether the first bytes of a file (up to pictureSignatureLength, at
    // least 6) announce the kind.
    bool (*recognises)(ByteView first) = nullptr;

    // A kind whose library must parse the file to tell its size opens it
    // here, and decodes from that same opening (opened_picture.h), reading
    // the rest of the file as it goes (JPEG) or whole first (TIFF, HEIF).
    // Null for a kind that the two columns below serve: its own header
    // reader, on the bytes read so far, then its decode of the whole file.
    std::unique_ptr<OpenedPicture> (*open)(PictureSource& source) = nullptr;

    // The size of the pixels as stored, from the headers alone.
    std::optional<PictureSize> (*storedSize)(ByteView file) = nullptr;

    // The most bytes a pixel of the picture costs while it decodes, its
    // turn included, as bench_decode_peak measures them; the batch holds
    // its decodes to its memory with it.
    std::uint32_t (*decodeBytesPerPixel)(ByteView file) = nullptr;

    // The pixels as stored, before any turn, from the whole file. A kind
    // that converts its own colours to sRGB as it decodes (JPEG, in its
    // rows, where its CMYK samples are at hand) does so when toSrgb is set;
    // the others are converted after the decode.
    std::optional<StoredPicture> (*decode)(ByteView file, bool toSrgb) = nullptr;
    bool convertsOwnColours = false;

    // A smaller decode for a first showing while the exact one goes on
    // (reduced_decodes.h), or null where the kind has none.
    std::optional<StoredPicture> (*decodeReduced)(ByteView file, std::int32_t leastSide, bool toSrgb) = nullptr;

    // The EXIF block (the TIFF structure) in place, the orientation the
    // file gives, and its ICC profile; null where the kind holds none, and
    // the orientation and the profile where its opening gives them with
    // the pixels.
    ByteView (*exif)(ByteView file) = nullptr;
    Orientation (*orientation)(ByteView file) = nullptr;
    Bytes (*profile)(ByteView file) = nullptr;
};

// The format whose signature the first bytes of a file carry; null when
// none does, or when there are fewer than 6 bytes.
const PictureFormat* pictureFormatOf(ByteView first);

// The picture in source opened for its headers, by its format's library
// or its own header reader, whole when the bytes read so far do not hold
// them; null when the bytes are no picture or its headers cannot be read.
std::unique_ptr<OpenedPicture> openPicture(const PictureFormat& format, PictureSource& source);
std::unique_ptr<OpenedPicture> openPicture(PictureSource& source);

// How the decoded pixels of a kind lie.
PixelFormat pixelFormatOf(PictureKind kind);
