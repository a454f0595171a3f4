#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/encoders/square_rows.h"

// The file formats a square is written in besides its own bitmap file
// image, which needs no encoding.
enum class SquareEncoding { Png, Jpeg, Webp, Icon };

// The quality of the JPEG files the window and `square` write.
inline constexpr int savedJpegQuality = 92;

// The encoding the extension of a file name asks for, case-insensitively:
// .jpg, .jpeg, .jpe and .jfif a JPEG, .png a PNG, .webp a WebP, .ico a
// Windows icon. None, so the bitmap file image as it is, for .bmp, .dib,
// any other extension and a name without one.
std::optional<SquareEncoding> encodingOfName(std::string_view name);

// Whether the encoding keeps the transparency of a picture: PNG, WebP and
// icons do; JPEG and bitmap squares lie on white.
bool keepsTransparency(std::optional<SquareEncoding> encoding);

// Whether the encoding has a quality to choose: JPEG, and WebP, which
// given one is lossy.
bool hasQuality(std::optional<SquareEncoding> encoding);

// What a user chose about a file beyond its type.
struct EncodingChoices {
    // 1 to 100; none: a JPEG of defaultJpegQuality, a lossless WebP.
    std::optional<int> quality;
    // The largest file wanted: the highest quality (up to the one chosen)
    // whose file is no larger.
    std::optional<std::uint64_t> maxBytes;
    int defaultJpegQuality = savedJpegQuality;
    // The EXIF block (the TIFF structure) to carry; empty for none.
    ByteView exif;
};

enum class EncodingFailure {
    None,
    Failed,        // the library failed, or the memory
    NoQuality,     // a quality or largest size for a type without quality
    OverMaxBytes,  // even the lowest quality gives a larger file
};

struct EncodedSquare {
    Bytes file;
    EncodingFailure failure = EncodingFailure::None;
    std::size_t smallestBytes = 0;  // of OverMaxBytes: the file at the lowest quality
};

// The rows as a JPEG, PNG or WebP file, as chosen. With a largest size the
// quality is found by a binary search over the encoder's own output: the
// file sizes grow with the quality nearly always, and the file given is
// always one that was measured to fit. Icons are made of several squares
// and are no encoding of one (encodeIconOfSquares).
EncodedSquare encodeRows(const SquareRows& rows, SquareEncoding encoding, const EncodingChoices& choices);

// The square, given as its bitmap file image, as a whole file in the
// encoding; empty when the image is none, the encoding fails, or it is an
// icon. The quality is a JPEG's only.
Bytes encodeSquare(ByteView bitmapFile, SquareEncoding encoding, int jpegQuality = savedJpegQuality);
