#include <algorithm>

#include "imaging/colour/colour.h"
#include "imaging/formats/decode_count.h"
#include "imaging/decoders/decoders.h"
#include "imaging/limits.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_formats.h"
#include "imaging/metadata/picture_metadata.h"
#include "platform/files.h"

namespace {

// Data shorter than this is no picture; detection looks at up to
// pictureSignatureLength bytes.
constexpr std::size_t signatureLength = 8;

ByteView signatureOf(ByteView bytes) { return {bytes.data, std::min(bytes.size, pictureSignatureLength)}; }

// The format of a block of picture bytes; null when it is too short to be
// a picture or of no kind the program reads.
const PictureFormat* formatOf(ByteView bytes) {
    return bytes.size < signatureLength ? nullptr : pictureFormatOf(signatureOf(bytes));
}

// The one place a decoded picture is made: everything downstream (the
// preview, the squares, the kept source) sees it upright and in sRGB. A
// kind that converts its own colours as it decodes has done so already.
// The orientation and the profile are the decode's own where it read them,
// so that no file is opened by its library again for them.
std::unique_ptr<Picture> finishPicture(const PictureFormat& format, std::optional<StoredPicture> stored,
                                       ByteView data, DecodeOptions options) {
    if (!stored) return nullptr;
    Picture& picture = stored->picture;
    if (options.toSrgb && !format.convertsOwnColours) {
        Bytes profile = stored->profile ? std::move(*stored->profile) : embeddedProfile(data);
        if (profile.size() > maxProfileBytes) profile = Bytes();
        convertPictureToSrgb(picture, profile.view());
    }
    if (options.upright) {
        const Orientation orientation = stored->orientation ? *stored->orientation : storedOrientation(data);
        if (!turnUpright(picture, orientation)) return nullptr;
    }
    return std::make_unique<Picture>(std::move(picture));
}

// The pixels of a whole file: a kind whose library opens it decodes from
// that opening; the others need no header read before their decode.
std::optional<StoredPicture> decodeStored(const PictureFormat& format, ByteView data, bool toSrgb) {
    if (format.open == nullptr) return format.decode(data, toSrgb);
    PictureSource source(data);
    const std::unique_ptr<OpenedPicture> opened = format.open(source);
    return opened ? opened->decode(toSrgb) : std::nullopt;
}

std::unique_ptr<Picture> makePicture(const PictureFormat& format, ByteView data, DecodeOptions options) {
    countDecodeBegun();
    return finishPicture(format, decodeStored(format, data, options.toSrgb), data, options);
}

}  // namespace

std::unique_ptr<Picture> decodeOpenedPicture(OpenedPicture& opened, PictureSource& source, DecodeOptions options) {
    const PictureFormat* format = formatOf(source.bytes());
    if (format == nullptr) return nullptr;
    countDecodeBegun();
    std::optional<StoredPicture> stored = opened.decode(options.toSrgb);
    // The source now holds the whole file or, for a JPEG read on as it
    // decodes, its start with every marker before the first scan: where the
    // profile and orientation that the decode did not give are found.
    return finishPicture(*format, std::move(stored), source.bytes(), options);
}

std::unique_ptr<Picture> decodePicture(ByteView bytes, DecodeOptions options) {
    const PictureFormat* format = formatOf(bytes);
    return format != nullptr ? makePicture(*format, bytes, options) : nullptr;
}

std::unique_ptr<Picture> decodePictureScaled(ByteView webp, const PictureRegion& region, std::int32_t width,
                                             std::int32_t height, DecodeOptions options) {
    const PictureFormat* format = formatOf(webp);
    if (format == nullptr || format->kind != PictureKind::WebP) return nullptr;
    countDecodeBegun();
    std::optional<Picture> scaled = decodeScaledWebP(webp, region, width, height);
    if (!scaled) return nullptr;
    return finishPicture(*format, StoredPicture{std::move(*scaled), std::nullopt, std::nullopt}, webp, options);
}

std::unique_ptr<Picture> decodePictureReduced(ByteView bytes, std::int32_t leastSide, DecodeOptions options) {
    const PictureFormat* format = formatOf(bytes);
    if (format == nullptr || format->decodeReduced == nullptr) return nullptr;
    return finishPicture(*format, format->decodeReduced(bytes, leastSide, options.toSrgb), bytes, options);
}

bool mayDecodeReduced(ByteView bytes) {
    const PictureFormat* format = formatOf(bytes);
    return format != nullptr && format->decodeReduced != nullptr;
}

PictureHandle loadPicture(ByteView bytes) { return registerPicture(decodePicture(bytes)); }

// The file is opened twice: once for its first bytes, then again to decode
// what it holds at that moment.
PictureHandle loadPicture(const Text& path, DecodeOptions options) {
    if (path.empty()) return 0;
    const std::optional<Bytes> start = readFileStart(path.c_str(), pictureSignatureLength);
    if (!start || start->size() < signatureLength) return 0;
    const PictureFormat* format = pictureFormatOf(start->view());
    if (format == nullptr) return 0;
    const std::optional<Bytes> whole = readWholeFile(path.c_str());
    if (!whole || whole->size() < signatureLength) return 0;
    return registerPicture(makePicture(*format, whole->view(), options));
}
