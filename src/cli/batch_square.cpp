#include "cli/batch_square.h"

#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "imaging/draw/fitted_square.h"
#include "cli/shrink_on_load.h"
#include "cli/webp_shrink_on_load.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/formats/arriving_file_bytes.h"
#include "imaging/formats/bitmap_file.h"
#include "imaging/draw/clear_square.h"
#include "imaging/encoders/icon_file.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/metadata/kept_exif.h"
#include "imaging/limits.h"
#include "imaging/picture.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_formats.h"
#include "imaging/formats/picture_size.h"
#include "imaging/formats/picture_source.h"
#include "imaging/draw/saved_square.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Detection looks at this many bytes; shorter files are no pictures.
constexpr std::size_t signatureLength = 8;
// The headers that announce a picture's size lie in this much of the start
// of nearly every file, and the rest is read once the decode's memory is
// reserved. A JPEG's frame header may follow larger metadata, and an
// icon's images may lie anywhere: such a file is read whole for it. So is
// a TIFF or HEIF file, whose library parses the whole file to tell the
// size and decodes from that same parse.
constexpr std::size_t headerLength = 64 * 1024;

// What a decode and its square may hold at once, at most: what the decode
// of its kind holds for each pixel, with the copies its drawing makes, and
// the square and its stretch. A picture beyond the decoders' limit is
// refused before anything is allocated.
std::uint64_t drawingCost(const PictureSize& size, std::uint32_t bytesPerPixel, std::int32_t edge) {
    const std::uint64_t square = std::uint64_t(edge) * std::uint64_t(edge) * 8;
    if (!isAcceptedPictureSize(size.width, size.height)) return square;
    return std::uint64_t(size.width) * std::uint64_t(size.height) * bytesPerPixel + square;
}

FileOutcome failed(std::string reason) { return {FileOutcome::Failed, std::move(reason)}; }

// The square's bitmap file image, and in the other formats its encoding.
EncodedSquare encode(const Raster& square, const SquareLook& look, const BatchOptions& options, ByteView exif) {
    const std::optional<SquareEncoding> encoding = encodingOf(options.format);
    if (!encoding) {
        Bytes bitmap = encodeBitmapFile(square);
        const EncodingFailure failure = bitmap.empty() ? EncodingFailure::Failed : EncodingFailure::None;
        return {std::move(bitmap), failure, 0};
    }
    const EncodingChoices choices = encodingChoicesOf(options.saving, options.defaultJpegQuality, exif);
    return encodeSquareRaster(square, look.keepsAlpha, *encoding, choices);
}

// The encoded square, or the reason there is none.
std::optional<Bytes> encodeSquare(const std::optional<Raster>& square, const SquareLook& look,
                                  const BatchOptions& options, ByteView exif, std::string& reason) {
    if (!square) {
        reason = "not a picture this program can read";
        return std::nullopt;
    }
    EncodedSquare encoded = encode(*square, look, options, exif);
    if (encoded.file.empty()) {
        reason = encodingFailureReason(encoded, options.saving);
        return std::nullopt;
    }
    return std::move(encoded.file);
}

// A file on its way to its square: open, its headers read from its start
// (or from the whole file, where the start does not hold them or its kind's
// library reads them), and its size known.
struct OpenedFile {
    std::unique_ptr<FileReader> reader;  // where what the source read ends
    FileIdentity identity;                // when it was opened
    std::unique_ptr<ArrivingFileBytes> rest;
    std::unique_ptr<PictureSource> source;
    std::unique_ptr<OpenedPicture> picture;
    std::optional<Bytes> reread;  // the whole file, read again by its path
    bool openingSpent = false;    // its stream taken by a reduced decode
    PictureSize size;             // upright
    std::uint32_t decodeBytesPerPixel = 0;  // of its kind's decode
};

// The file's bytes are held through a decode from the whole file as well.
std::uint64_t squareCost(const OpenedFile& file, std::int32_t edge) {
    const std::uint64_t drawing = drawingCost(file.size, file.decodeBytesPerPixel, edge);
    const std::uint64_t fileBytes = file.identity.size;
    return fileBytes > UINT64_MAX - drawing ? UINT64_MAX : drawing + fileBytes;
}

// The memory a square takes, reserved until it is encoded.
using HeldMemory = std::optional<MemoryBudget::Reservation>;

// The square of a JPEG decoded at a reduced size from its opening's stream,
// the file read a piece at a time, with the memory that decode needs
// reserved. Nothing when the file is not to be reduced, the decode fails,
// or the file changed while it was read: the whole file then goes to the
// exact decode.
std::optional<Raster> drawReduced(OpenedFile& file, const SquareLook& look, MemoryBudget& budget, HeldMemory& held) {
    const ByteView headers = file.source->bytes();
    const std::optional<ShrinkPlan> plan = planShrunkDecode(headers, file.size, look);
    if (!plan) return std::nullopt;
    std::unique_ptr<JpegScanlines> stream = file.picture->takeJpegStream();
    if (!stream) return std::nullopt;
    file.openingSpent = true;
    const std::optional<std::uint64_t> bytes = shrunkSquareBytes(*stream, *plan, look.edge);
    if (!bytes) return std::nullopt;
    held.emplace(budget.reserve(*bytes + headers.size));
    std::optional<Raster> square = drawShrunkSquare(std::move(stream), *plan, look);
    if (file.reader->identity() != file.identity) return std::nullopt;
    return square;
}

// The file opened again from the whole of it as it is now, read by its
// path: after a reduced decode spent its opening, or when it changed since
// it was opened.
bool reopenWhole(const std::string& path, OpenedFile& file) {
    file.picture.reset();
    file.reread = readWholeFile(path.c_str());
    if (!file.reread) return false;
    file.source = std::make_unique<PictureSource>(file.reread->view());
    file.picture = openPicture(*file.source);
    return file.picture != nullptr;
}

// The whole file under the opened picture: what was read of it before its
// memory was reserved and the rest read after, while the file is still the
// one it was when opened; else it is read again, whole, as it is now.
bool haveWholeFile(const std::string& path, OpenedFile& file) {
    if (file.reread) return true;
    if (file.openingSpent) return reopenWhole(path, file);
    const bool whole = file.source->isWhole() || file.source->whole();
    if (whole && file.reader->identity() == file.identity) return true;
    return reopenWhole(path, file);
}

// The square from the whole file, with the memory for the file, its decode
// and its square reserved from the size its headers announce before the
// file is read. A WebP much larger than its square is scaled down as it
// decodes unless the exact decode is asked for.
std::optional<Raster> drawFromWholeFile(const std::string& source, OpenedFile& file, const SquareLook& look,
                                        bool exact, MemoryBudget& budget, HeldMemory& held,
                                        std::string& unreadable) {
    // What a reduced decode held is given back first: a worker that waits
    // for more while it holds some could wait for ever.
    held.reset();
    held.emplace(budget.reserve(squareCost(file, look.edge)));
    if (!haveWholeFile(source, file)) {
        unreadable = "cannot be read";
        return std::nullopt;
    }
    if (!exact) {
        std::optional<Raster> scaled = drawScaledWebPSquare(file.source->bytes(), look);
        if (scaled) return scaled;
    }
    return drawFittedSquare(*file.source, *file.picture, look);
}

// The EXIF block to carry when it is asked for. The start of the file holds
// a JPEG's; other kinds may keep theirs anywhere (a WebP's EXIF chunk
// follows its pixels), so their whole file is read for it.
Bytes exifToKeep(const std::string& source, const OpenedFile& file, bool keep) {
    if (!keep) return Bytes();
    const ByteView read = file.source->bytes();
    if (file.source->isWhole() || holdsJpegHeaders(read)) return keptExifOf(read);
    const std::optional<Bytes> whole = readWholeFile(source.c_str());
    return whole ? keptExifOf(whole->view()) : Bytes();
}

// The look of the squares of the file: they keep its transparency where
// the format holds it and the picture may have any, except padded on a
// ground of colour, and a pad's clear bands.
SquareLook lookOf(const OpenedFile& file, const BatchOptions& options, std::int32_t edge) {
    SquareLook look = squareLook(edge, options.fitting, options.decoding, options.drawing);
    look.keepsAlpha = keepsTransparency(encodingOf(options.format)) &&
                      mayHaveTransparency(look, detectPictureKind(file.source->bytes()));
    return look;
}

// A JPEG much larger than its square is decoded at a reduced size, read a
// piece at a time, unless the exact decode is asked for; other pictures,
// and a JPEG that the reduced decode leaves, are read whole.
PreparedSquare squareOf(const std::string& source, OpenedFile& file, const BatchOptions& options,
                        MemoryBudget& budget) {
    const SquareLook look = lookOf(file, options, options.edge);
    HeldMemory held;
    std::optional<Raster> square;
    if (!options.exact) square = drawReduced(file, look, budget, held);
    std::string reason;
    if (!square) square = drawFromWholeFile(source, file, look, options.exact, budget, held, reason);
    if (!reason.empty()) return {failed(reason), Bytes()};
    const Bytes exif = exifToKeep(source, file, options.saving.keepMetadata);
    std::optional<Bytes> encoded = encodeSquare(square, look, options, exif.view(), reason);
    if (!encoded) return {failed(reason), Bytes()};
    return {{FileOutcome::Squared, {}}, std::move(*encoded)};
}

// The square of one size of an icon, with its transparency; padded, on
// its ground.
std::optional<Raster> iconImageOf(const Picture& picture, const BatchOptions& options, std::int32_t edge) {
    SquareLook look = squareLook(edge, options.fitting, options.decoding, options.drawing);
    look.keepsAlpha = true;
    std::optional<Raster> square = drawFittedPicture(picture, picture.width, picture.height, look);
    if (square) layOnGround(*square, picture.width, picture.height, look);
    return square;
}

// An icon's sizes are each drawn from the whole decode, with the memory for
// the file, its decode and the largest size reserved first.
PreparedSquare iconOf(const std::string& source, OpenedFile& file, const BatchOptions& options,
                      MemoryBudget& budget) {
    const MemoryBudget::Reservation held = budget.reserve(squareCost(file, std::min(options.edge, largestIconEdge)));
    if (!haveWholeFile(source, file)) return {failed("cannot be read"), Bytes()};
    const std::unique_ptr<Picture> picture = decodeOpenedPicture(*file.picture, *file.source, options.decoding);
    if (!picture) return {failed("not a picture this program can read"), Bytes()};
    const auto drawSquare = [&](std::int32_t edge) { return iconImageOf(*picture, options, edge); };
    EncodedSquare icon = encodeIconOfSquares(options.edge, drawSquare, EncodingChoices{});
    if (icon.file.empty()) return {failed("the icon cannot be made"), Bytes()};
    return {{FileOutcome::Squared, {}}, std::move(icon.file)};
}

PreparedSquare prepareWithoutCatching(const BatchItem& item, const BatchOptions& options, MemoryBudget& budget) {
    if (!item.refusal.empty()) return {failed(item.refusal), Bytes()};
    const std::string source = item.source.string();
    OpenedFile file;
    file.reader = openFileReader(source.c_str());
    const std::optional<FileIdentity> identity = file.reader ? file.reader->identity() : std::nullopt;
    std::optional<Bytes> start = identity ? readPiece(*file.reader, headerLength) : std::nullopt;
    if (!start) return {failed("cannot be read"), Bytes()};
    if (start->size() < signatureLength || pictureFormatOf(start->view()) == nullptr) {
        return {{FileOutcome::NotAPicture, {}}, Bytes()};
    }
    std::error_code error;
    if (!options.overwrite && fs::exists(fs::symlink_status(item.output, error))) {
        return {{FileOutcome::AlreadyThere, {}}, Bytes()};
    }
    file.identity = *identity;
    file.rest = std::make_unique<ArrivingFileBytes>(*file.reader);
    file.source = std::make_unique<PictureSource>(std::move(*start), identity->size, *file.rest);
    file.picture = openPicture(*file.source);
    if (!file.picture) return {failed("not a picture this program can read"), Bytes()};
    file.size = file.picture->header().uprightSize();
    file.decodeBytesPerPixel = decodeBytesPerPixel(file.source->bytes());
    if (options.format == OutputFormat::Ico) return iconOf(source, file, options, budget);
    return squareOf(source, file, options, budget);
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
