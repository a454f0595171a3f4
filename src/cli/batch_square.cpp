#include "cli/batch_square.h"

#include <filesystem>
#include <new>
#include <optional>

#include "cli/fitted_square.h"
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

// What a decode and its square may hold at once, at most: the decoded
// pixels and the library's or the drawing's own copy of them (eight bytes
// a pixel in all), the square and its stretch. A picture beyond the
// decoders' limit is refused before anything is allocated.
std::uint64_t drawingCost(const PictureSize& size, std::int32_t edge) {
    const std::uint64_t square = std::uint64_t(edge) * std::uint64_t(edge) * 8;
    if (!isAcceptedPictureSize(size.width, size.height)) return square;
    return std::uint64_t(size.width) * std::uint64_t(size.height) * 8 + square;
}

FileOutcome failed(std::string reason) { return {FileOutcome::Failed, std::move(reason)}; }

// The square's bitmap file image, and in the other formats its encoding.
Bytes encode(const Raster& square, const BatchOptions& options) {
    Bytes bitmap = encodeBitmapFile(square);
    const std::optional<SquareEncoding> encoding = encodingOf(options.format);
    if (!encoding) return bitmap;
    return encodeSquare(bitmap.view(), *encoding, options.quality);
}

// The encoded square, or the reason there is none. The reservation lasts
// as long as the decode and the drawing.
std::optional<Bytes> makeSquare(const Bytes& file, const BatchOptions& options,
                                 MemoryBudget& budget, std::string& reason) {
    const std::optional<PictureSize> size = readPictureSize(file.view());
    if (!size) {
        reason = "not a picture this program can read";
        return std::nullopt;
    }
    const MemoryBudget::Reservation reservation = budget.reserve(drawingCost(*size, options.edge));
    const std::optional<Raster> square = drawFittedSquare(file.view(), {options.edge, options.fit, options.background});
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

PreparedSquare prepareWithoutCatching(const BatchItem& item, const BatchOptions& options, MemoryBudget& budget) {
    if (!item.refusal.empty()) return {failed(item.refusal), Bytes()};
    const std::string source = item.source.string();
    const std::optional<Bytes> start = readFileStart(source.c_str(), pictureSignatureLength);
    if (!start) return {failed("cannot be read"), Bytes()};
    if (start->size() < signatureLength || detectPictureKind(start->view()) == PictureKind::None) {
        return {{FileOutcome::NotAPicture, {}}, Bytes()};
    }
    std::error_code error;
    if (!options.overwrite && fs::exists(fs::symlink_status(item.output, error))) {
        return {{FileOutcome::AlreadyThere, {}}, Bytes()};
    }
    const std::optional<Bytes> file = readWholeFile(source.c_str());
    if (!file) return {failed("cannot be read"), Bytes()};
    std::string reason;
    std::optional<Bytes> square = makeSquare(*file, options, budget, reason);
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
