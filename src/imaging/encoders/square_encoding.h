#pragma once

#include <optional>
#include <string_view>

#include "app/byte_view.h"
#include "app/bytes.h"

// The file formats a square is written in besides its own bitmap file
// image, which needs no encoding.
enum class SquareEncoding { Png, Jpeg, Webp };

// The quality of the JPEG files the window and `square` write.
inline constexpr int savedJpegQuality = 92;

// The encoding the extension of a file name asks for, case-insensitively:
// .jpg, .jpeg, .jpe and .jfif a JPEG, .png a PNG, .webp a WebP. None, so
// the bitmap file image as it is, for .bmp, .dib, any other extension and
// a name without one.
std::optional<SquareEncoding> encodingOfName(std::string_view name);

// The square, given as its bitmap file image, as a whole file in the
// encoding; empty when the image is none or the encoding fails. The quality
// is a JPEG's only.
Bytes encodeSquare(ByteView bitmapFile, SquareEncoding encoding, int jpegQuality = savedJpegQuality);
