#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imaging/encoders/square_encoding.h"

// The choices about a square's file that `square` and `batch` share.
struct SaveOptions {
    std::optional<int> quality;            // --quality, 1 to 100
    std::optional<std::uint64_t> maxBytes;  // --max-bytes
    bool keepMetadata = false;             // --keep-metadata
};

// Whether name is the switch --keep-metadata, which it then sets.
bool setSaveSwitch(SaveOptions& options, const std::string& name);

// Whether name is --quality or --max-bytes, which take a value.
bool isSaveValueOption(const std::string& name);

// Sets --quality or --max-bytes from its value; the reason when the value
// cannot be used.
std::optional<std::string> setSaveValue(SaveOptions& options, const std::string& name, const std::string& value);

// A number of bytes: whole decimal digits, with k (1024) or M (1024 x 1024)
// after them, at least 1. Nothing for anything else, or a count beyond
// 2^53.
std::optional<std::uint64_t> byteCountOf(const std::string& text);

// Why the options do not suit files of the encoding (none: bitmap files);
// nothing when they do. A quality or largest size needs a JPEG or WebP,
// kept metadata a JPEG, PNG or WebP.
std::optional<std::string> unsuitedSaveOptions(const SaveOptions& options, std::optional<SquareEncoding> encoding);

// What a user reads about a failed encoding.
std::string encodingFailureReason(const EncodedSquare& encoded, const SaveOptions& options);

// The encoder's choices for the options, with the JPEG quality that holds
// unless one is chosen, and the EXIF block to carry (empty for none).
EncodingChoices encodingChoicesOf(const SaveOptions& options, int defaultJpegQuality, ByteView exif);
