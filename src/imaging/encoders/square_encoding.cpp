#include "imaging/encoders/square_encoding.h"

#include <string>

#include "imaging/encoders/encoders.h"

namespace {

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

}  // namespace

std::optional<SquareEncoding> encodingOfName(std::string_view name) {
    const std::string extension = lowerExtensionOf(name);
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif") {
        return SquareEncoding::Jpeg;
    }
    if (extension == "png") return SquareEncoding::Png;
    if (extension == "webp") return SquareEncoding::Webp;
    return std::nullopt;
}

Bytes encodeSquare(ByteView bitmapFile, SquareEncoding encoding, int jpegQuality) {
    const std::optional<BitmapRows> rows = bitmapRowsOf(bitmapFile);
    if (!rows) return Bytes();
    switch (encoding) {
    case SquareEncoding::Png: return encodePng(*rows);
    case SquareEncoding::Jpeg: return encodeJpeg(*rows, jpegQuality);
    case SquareEncoding::Webp: return encodeWebp(*rows);
    }
    return Bytes();
}
