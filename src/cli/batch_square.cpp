#include "cli/batch_square.h"

#include <filesystem>
#include <new>
#include <optional>

#include "cli/fitted_square.h"
#include "cli/shrink_on_load.h"
#include "imaging/bitmap_file.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/limits.h"
#include "imaging/picture.h"
#include "imaging/picture_size.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Detection looks at this many bytes; shorter files are no pictures.
constexpr std::size_t signatureLength = 8;
// The headers that announce a picture's size lie in this much of the start
// of nearly every file. A JPEG's frame header may follow larger metadata,
// and an icon's images may lie anywhere: such a file is read whole for it.
constexpr std::size_t headerLength = 64 * 1024;

// What a decode and its square may hold at once, at most: the decoded
// pixels and the library's or the drawing's own copy of them (eight bytes
// a pixel in all), the square and its stretch. A picture beyond the
// decoders' limit is refused before anything is allocated.
std::uint64_t drawingCost(const PictureSize& size, std::int32_t edge) {
    const std::uint64_t square = std::uint64_t(edge) * std::uint64_t(edge) * 8;
    if (!isAcceptedPictureSize(size.width, size.height)) return square;
    return std::uint64_t(size.width) * std::uint64_t(size.height) * 8 + square;
}

// The file's bytes are held through the decode as well.
std::uint64_t squareCost(const PictureSize& size, std::int32_t edge, std::uint64_t fileBytes) {
    const std::uint64_t drawing = drawingCost(size, edge);
    return fileBytes > UINT64_MAX - drawing ? UINT64_MAX : drawing + fileBytes;
}

FileOutcome failed(std::string reason) { return {FileOutcome::Failed, std::move(reason)}; }

// The square's bitmap file image, and in the other formats its encoding.
Bytes encode(const Raster& square, const BatchOptions& options) {
    Bytes bitmap = encodeBitmapFile(square);
    const std::optional<SquareEncoding> encoding = encodingOf(options.format);
    if (!encoding) return bitmap;
    return encodeSquare(bitmap.view(), *encoding, options.quality);
}

// The size its headers announce, from the start of the file, or from the
// whole file when the start does not hold them; the whole file is then kept.
std::optional<PictureSize> announcedSize(const std::string& source, const Bytes& start, std::uint64_t fileBytes,
                                         std::optional<Bytes>& whole) {
    std::optional<PictureSize> size = readPictureSize(start.view());
    if (size || start.size() >= fileBytes) return size;
    whole = readWholeFile(source.c_str());
    return whole ? readPictureSize(whole->view()) : std::nullopt;
}

// A JPEG much larger than its square is decoded at a reduced size unless
// the exact decode is asked for.
std::optional<Raster> drawSquare(const Bytes& data, const PictureSize& size, const BatchOptions& options) {
    const SquareLook look{options.edge, options.fit, options.background, options.decoding};
    if (!options.exact) {
        std::optional<Raster> shrunk = drawShrunkSquare(data.view(), size, look);
        if (shrunk) return shrunk;
    }
    return drawFittedSquare(data.view(), look);
}

// The encoded square of data, or the reason there is none.
std::optional<Bytes> makeSquare(const Bytes& data, const PictureSize& size, const BatchOptions& options,
                                std::string& reason) {
    const std::optional<Raster> square = drawSquare(data, size, options);
    if (!square) {
        reason = "not a picture this program can read";
        return std::nullopt;
    }
    Bytes encoded = encode(*square, options);
    if (encoded.empty()) {
        reason = "the square cannot be encoded in this format at this size";
        return std::nullopt;
    }
    return encoded;
}

// The memory for the file, its decode and its square is reserved from the
// size its headers announce before the file is read; the reservation lasts
// until the square is encoded.
PreparedSquare prepareWithoutCatching(const BatchItem& item, const BatchOptions& options, MemoryBudget& budget) {
    if (!item.refusal.empty()) return {failed(item.refusal), Bytes()};
    const std::string source = item.source.string();
    const std::optional<Bytes> start = readFileStart(source.c_str(), headerLength);
    const std::optional<FileIdentity> identity = fileIdentity(source.c_str());
    if (!start || !identity) return {failed("cannot be read"), Bytes()};
    if (start->size() < signatureLength || detectPictureKind(start->view()) == PictureKind::None) {
        return {{FileOutcome::NotAPicture, {}}, Bytes()};
    }
    std::error_code error;
    if (!options.overwrite && fs::exists(fs::symlink_status(item.output, error))) {
        return {{FileOutcome::AlreadyThere, {}}, Bytes()};
    }
    std::optional<Bytes> file;
    const std::optional<PictureSize> size = announcedSize(source, *start, identity->size, file);
    if (!size) return {failed("not a picture this program can read"), Bytes()};
    const MemoryBudget::Reservation reservation = budget.reserve(squareCost(*size, options.edge, identity->size));
    if (!file) file = readWholeFile(source.c_str());
    if (!file) return {failed("cannot be read"), Bytes()};
    std::string reason;
    std::optional<Bytes> square = makeSquare(*file, *size, options, reason);
    if (!square) return {failed(reason), Bytes()};
    return {{FileOutcome::Squared, {}}, std::move(*square)};
}

FileOutcome writeWithoutCatching(const BatchItem& item, const Bytes& square) {
    std::error_code error;
    fs::create_directories(item.output.parent_path(), error);
    if (error) return failed("its folder " + item.output.parent_path().string() + " cannot be made");
    if (!replaceFileAtomically(item.output.string().c_str(), square.view())) {
        return failed(item.output.string() + " cannot be written");
    }
    return {FileOutcome::Squared, {}};
}

}  // namespace

// One file that runs out of memory fails alone; the batch goes on.
PreparedSquare prepareSquare(const BatchItem& item, const BatchOptions& options, MemoryBudget& budget) {
    try {
        return prepareWithoutCatching(item, options, budget);
    } catch (const std::bad_alloc&) {
        return {failed("out of memory"), Bytes()};
    }
}

FileOutcome writeSquare(const BatchItem& item, const Bytes& square) {
    try {
        return writeWithoutCatching(item, square);
    } catch (const std::bad_alloc&) {
        return failed("out of memory");
    }
}
