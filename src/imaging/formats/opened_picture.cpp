/*
 * Opens a picture's headers through its format's table row and later decodes from that same
 * opening. A kind with an open function in the table is opened by it. Every other kind gets
 * OpenedByItsHeaders, which reads size and orientation with the format's own readers from the
 * bytes read so far, or from the whole file when those fall short. It decodes the whole file only
 * when decode is called. The opening keeps a reference to the PictureSource, so the source must
 * outlive it.
 */
#include "imaging/formats/opened_picture.h"

#include <algorithm>
#include <utility>

#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/formats/picture_formats.h"

// The base opening has no stream to hand over, so this gives null unless a subclass overrides it.
std::unique_ptr<JpegScanlines> OpenedPicture::takeJpegStream() { return nullptr; }

PictureSize PictureHeader::uprightSize() const {
    PictureSize size = storedSize;
    // For example, a picture stored as 4000 x 3000 whose orientation swaps sides is 3000 x 4000
    // upright.
    if (swapsSides(orientation)) std::swap(size.width, size.height);
    return size;
}

namespace {

// Data shorter than this is no picture.
constexpr std::size_t signatureLength = 8;

// The size and orientation that bytes give by the format's own readers.
std::optional<PictureHeader> headerOf(const PictureFormat& format, ByteView bytes) {
    const std::optional<PictureSize> size = format.storedSize(bytes);
    if (!size) return std::nullopt;
    // A size is required. A format with no orientation reader gives AsStored.
    const Orientation orientation = format.orientation != nullptr ? format.orientation(bytes) : Orientation::AsStored;
    return PictureHeader{*size, orientation};
}

// A kind whose own small reader gives its size from the headers; the
// decode takes the whole file afterwards. Headers read from the whole file
// give the decode its orientation as well.
class OpenedByItsHeaders final : public OpenedPicture {
public:
    // The flag is true when the headers were read from the whole file, including after
    // openByItsHeaders fell back to whole().
    OpenedByItsHeaders(const PictureFormat& format, PictureSource& source, PictureHeader header)
        : OpenedPicture(header), format_(format), source_(source), headerOfWholeFile_(source.isWhole()) {}

    std::optional<StoredPicture> decode(bool toSrgb) override {
        const std::optional<ByteView> whole = source_.whole();
        if (!whole) return std::nullopt;
        std::optional<StoredPicture> stored = format_.decode(*whole, toSrgb);
        // Headers read from the start alone may say AsStored only because the EXIF lay past that
        // start. In that case the orientation is left unset, and finishPicture reads it from the
        // whole data instead.
        if (stored && headerOfWholeFile_) stored->orientation = header().orientation;
        return stored;
    }

private:
    const PictureFormat& format_;
    PictureSource& source_;
    bool headerOfWholeFile_;
};

std::unique_ptr<OpenedPicture> openByItsHeaders(const PictureFormat& format, PictureSource& source) {
    std::optional<PictureHeader> header = headerOf(format, source.bytes());
    // Falls back to the whole file only when the start is not already all of it. If whole() fails,
    // no header is had.
    if (!header && !source.isWhole()) {
        const std::optional<ByteView> whole = source.whole();
        if (whole) header = headerOf(format, *whole);
    }
    if (!header) return nullptr;
    return std::make_unique<OpenedByItsHeaders>(format, source, *header);
}

}  // namespace

std::unique_ptr<OpenedPicture> openPicture(const PictureFormat& format, PictureSource& source) {
    return format.open != nullptr ? format.open(source) : openByItsHeaders(format, source);
}

std::unique_ptr<OpenedPicture> openPicture(PictureSource& source) {
    const ByteView bytes = source.bytes();
    if (bytes.size < signatureLength) return nullptr;
    const PictureFormat* format = pictureFormatOf({bytes.data, std::min(bytes.size, pictureSignatureLength)});
    return format != nullptr ? openPicture(*format, source) : nullptr;
}

std::optional<Picture> decodeByOpening(std::unique_ptr<OpenedPicture> (*open)(PictureSource& source), ByteView data) {
    PictureSource source(data);
    const std::unique_ptr<OpenedPicture> opened = open(source);
    // Passing false means no colour conversion is done, and nothing is turned or read beyond the
    // pixels.
    std::optional<StoredPicture> stored = opened ? opened->decode(false) : std::nullopt;
    if (!stored) return std::nullopt;
    return std::move(stored->picture);
}
