#include "imaging/encoders/square_encoding.h"

#include <string>

#include "imaging/encoders/encoders.h"

namespace {

constexpr int lowestQuality = 1;
constexpr int highestQuality = 100;

// The part of the name after its last full stop, in lower case: empty when
// the last part of the path holds no full stop. A name that only starts
// with one, as ".jpg" does, has that extension, as Windows takes it.
std::string lowerExtensionOf(std::string_view name) {
    const std::size_t lastSeparator = name.find_last_of("/\\");
    const std::string_view fileName = lastSeparator == std::string_view::npos ? name : name.substr(lastSeparator + 1);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

// The file at one quality; a PNG has none to take.
Bytes encodeAt(const SquareRows& rows, SquareEncoding encoding, std::optional<int> quality, ByteView exif) {
    switch (encoding) {
    case SquareEncoding::Png: return encodePng(rows, exif);
    case SquareEncoding::Jpeg: return encodeJpeg(rows, quality.value_or(savedJpegQuality), exif);
    case SquareEncoding::Webp: return encodeWebp(rows, quality, exif);
    case SquareEncoding::Icon: break;
    }
    return Bytes();
}

EncodedSquare failure(EncodingFailure why, std::size_t smallest = 0) { return {Bytes(), why, smallest}; }

EncodedSquare encoded(Bytes file) {
    if (file.empty()) return failure(EncodingFailure::Failed);
    return {std::move(file), EncodingFailure::None, 0};
}

// The highest quality up to ceiling whose file holds at most maxBytes. The
// ceiling is tried first, as it fits most often, then the lowest; between
// a quality known to fit and one known not to the search halves the gap.
EncodedSquare searchQuality(const SquareRows& rows, SquareEncoding encoding, int ceiling, std::uint64_t maxBytes,
                            ByteView exif) {
    const auto fits = [maxBytes](const Bytes& file) { return !file.empty() && file.size() <= maxBytes; };
    Bytes best = encodeAt(rows, encoding, ceiling, exif);
    if (best.empty()) return failure(EncodingFailure::Failed);
    if (fits(best)) return encoded(std::move(best));
    int tooLarge = ceiling;
    int fitting = lowestQuality;
    best = encodeAt(rows, encoding, fitting, exif);
    if (best.empty()) return failure(EncodingFailure::Failed);
    if (!fits(best)) return failure(EncodingFailure::OverMaxBytes, best.size());
    while (tooLarge - fitting > 1) {
        const int middle = fitting + (tooLarge - fitting) / 2;
        Bytes file = encodeAt(rows, encoding, middle, exif);
        if (file.empty()) return failure(EncodingFailure::Failed);
        if (fits(file)) {
            fitting = middle;
            best = std::move(file);
        } else {
            tooLarge = middle;
        }
    }
    return encoded(std::move(best));
}

}  // namespace

std::optional<SquareEncoding> encodingOfName(std::string_view name) {
    const std::string extension = lowerExtensionOf(name);
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif") {
        return SquareEncoding::Jpeg;
    }
    if (extension == "png") return SquareEncoding::Png;
    if (extension == "webp") return SquareEncoding::Webp;
    if (extension == "ico") return SquareEncoding::Icon;
    return std::nullopt;
}

bool keepsTransparency(std::optional<SquareEncoding> encoding) {
    return encoding == SquareEncoding::Png || encoding == SquareEncoding::Webp || encoding == SquareEncoding::Icon;
}

bool hasQuality(std::optional<SquareEncoding> encoding) {
    return encoding == SquareEncoding::Jpeg || encoding == SquareEncoding::Webp;
}

EncodedSquare encodeRows(const SquareRows& rows, SquareEncoding encoding, const EncodingChoices& choices) {
    if ((choices.quality || choices.maxBytes) && !hasQuality(encoding)) return failure(EncodingFailure::NoQuality);
    std::optional<int> quality = choices.quality;
    if (encoding == SquareEncoding::Jpeg && !quality) quality = choices.defaultJpegQuality;
    if (!choices.maxBytes) return encoded(encodeAt(rows, encoding, quality, choices.exif));
    return searchQuality(rows, encoding, quality.value_or(highestQuality), *choices.maxBytes, choices.exif);
}

Bytes encodeSquare(ByteView bitmapFile, SquareEncoding encoding, int jpegQuality) {
    const std::optional<BitmapRows> rows = bitmapRowsOf(bitmapFile);
    if (!rows || encoding == SquareEncoding::Icon) return Bytes();
    EncodingChoices choices;
    choices.defaultJpegQuality = jpegQuality;
    return encodeRows(squareRowsOf(*rows), encoding, choices).file;
}
