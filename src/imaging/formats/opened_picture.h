#pragma once

// A picture file opened for its headers and then decoded from that same
// opening, so that a caller can learn what the decode will cost, reserve
// it, and only then decode, with the file read and parsed once. A kind
// whose library parses the file to give its size (JPEG, TIFF, HEIF) keeps
// the library's handle between the two; the other kinds read their size
// with their own small header readers and decode the whole file
// afterwards.

#include <memory>
#include <optional>

#include "app/bytes.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_size.h"
#include "imaging/formats/picture_source.h"

class JpegScanlines;

// A picture as its file stores it and, where its decoder read them in the
// same pass over the file, the file's orientation and ICC profile; the
// format's metadata functions give them otherwise.
struct StoredPicture {
    Picture picture;
    std::optional<Orientation> orientation;
    std::optional<Bytes> profile;
};

// What the headers announce: the size of the pixels as stored, and the
// orientation they are to be turned by, where the bytes read so far give
// it (AsStored where they do not).
struct PictureHeader {
    PictureSize storedSize;
    Orientation orientation = Orientation::AsStored;

    // The size once turned upright, as every decode gives it.
    PictureSize uprightSize() const;
};

class OpenedPicture {
public:
    OpenedPicture(const OpenedPicture&) = delete;
    OpenedPicture& operator=(const OpenedPicture&) = delete;
    virtual ~OpenedPicture() = default;

    const PictureHeader& header() const { return header_; }

    // The pixels as stored, before any turn, the rest of the file read as
    // the kind reads it; a kind that converts its own colours as it
    // decodes (JPEG) does so when toSrgb is set. Once only: the decode
    // spends the opening. Nothing when the decode fails or the file cannot
    // be read.
    virtual std::optional<StoredPicture> decode(bool toSrgb) = 0;

    // A JPEG's opening hands its libjpeg stream, its header read and no
    // row decoded, to a decode that reads the rows itself: streamed into a
    // drawing, or reduced to a region. The opening is spent by it. Null for
    // every other kind, and once taken.
    virtual std::unique_ptr<JpegScanlines> takeJpegStream();

protected:
    explicit OpenedPicture(PictureHeader header) : header_(header) {}

private:
    PictureHeader header_;
};

// The opened picture decoded from source, the file it was opened from,
// then made upright and sRGB as the options say, as every decoded picture
// is. Null when the decode fails.
std::unique_ptr<Picture> decodeOpenedPicture(OpenedPicture& opened, PictureSource& source, DecodeOptions options);

// The pixels as stored of the whole file in data, through a kind's own
// opening, with nothing read of its orientation or profile beyond it: the
// decode alone, as its tests and fuzz targets want it.
std::optional<Picture> decodeByOpening(std::unique_ptr<OpenedPicture> (*open)(PictureSource& source), ByteView data);
