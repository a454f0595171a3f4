/*
 * Reads the saving switches and values the commands share, checks them against the chosen
 * encoding, and turns them into encoder choices and failure messages. setSaveValue handles
 * --quality itself and treats any other name as --max-bytes, so callers ask isSaveValueOption
 * first.
 */
#include "cli/save_options.h"

#include <charconv>

namespace {

constexpr std::uint64_t largestByteCount = std::uint64_t(1) << 53;

// The name of a type as users know it.
const char* typeName(std::optional<SquareEncoding> encoding) {
    if (!encoding) return "BMP";
    switch (*encoding) {
    case SquareEncoding::Png: return "PNG";
    case SquareEncoding::Jpeg: return "JPEG";
    case SquareEncoding::Webp: return "WebP";
    case SquareEncoding::Icon: return "ICO";
    }
    return "";
}

std::uint64_t multiplierOf(char suffix) {
    if (suffix == 'k') return 1024;
    if (suffix == 'M') return 1024 * 1024;
    // Any other suffix, including m or K, gives 0, which byteCountOf takes as no count.
    return 0;
}

}  // namespace

bool setSaveSwitch(SaveOptions& options, const std::string& name) {
    if (name != "--keep-metadata") return false;
    options.keepMetadata = true;
    return true;
}

bool isSaveValueOption(const std::string& name) { return name == "--quality" || name == "--max-bytes"; }

std::optional<std::string> setSaveValue(SaveOptions& options, const std::string& name, const std::string& value) {
    if (name == "--quality") {
        int quality = 0;
        const char* end = value.data() + value.size();
        const auto [rest, error] = std::from_chars(value.data(), end, quality);
        // rest must reach end, so trailing text such as 80% fails even when digits parse.
        if (error != std::errc() || rest != end || quality < 1 || quality > 100) {
            return "--quality takes a whole number from 1 to 100";
        }
        options.quality = quality;
        return std::nullopt;
    }
    // A bad value leaves maxBytes empty, discarding any earlier --max-bytes.
    options.maxBytes = byteCountOf(value);
    if (!options.maxBytes) return "--max-bytes takes a number of bytes, such as 50000, 200k or 2M";
    return std::nullopt;
}

std::optional<std::uint64_t> byteCountOf(const std::string& text) {
    std::uint64_t count = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, count);
    // A sign, empty text or overflow fails here, and so does 0k because its count is zero.
    if (error != std::errc() || rest == text.data() || count == 0 || count > largestByteCount) return std::nullopt;
    if (rest == end) return count;
    // Exactly one suffix character may follow the digits: 200k gives 204800, while 200kb or "2 M"
    // fail.
    const std::uint64_t multiplier = rest + 1 == end ? multiplierOf(*rest) : 0;
    // Dividing the cap avoids overflow: 8589934592M is exactly 2^53 and passes, while 8589934593M
    // fails.
    if (multiplier == 0 || count > largestByteCount / multiplier) return std::nullopt;
    return count * multiplier;
}

std::optional<std::string> unsuitedSaveOptions(const SaveOptions& options, std::optional<SquareEncoding> encoding) {
    const std::string type = typeName(encoding);
    if ((options.quality || options.maxBytes) && !hasQuality(encoding)) {
        return type + " files have no quality: --quality and --max-bytes are for JPEG and WebP";
    }
    if (options.keepMetadata && (!encoding || encoding == SquareEncoding::Icon)) {
        return type + " files have no place for metadata: --keep-metadata is for JPEG, PNG and WebP";
    }
    return std::nullopt;
}

std::string encodingFailureReason(const EncodedSquare& encoded, const SaveOptions& options) {
    // The byte figures are shown only for an over-size failure when --max-bytes was set; any other
    // failure gets the general sentence.
    if (encoded.failure == EncodingFailure::OverMaxBytes && options.maxBytes) {
        return "even at quality 1 the file takes " + std::to_string(encoded.smallestBytes) + " bytes, more than " +
               std::to_string(*options.maxBytes);
    }
    return "the square cannot be encoded in this format at this size";
}

EncodingChoices encodingChoicesOf(const SaveOptions& options, int defaultJpegQuality, ByteView exif) {
    EncodingChoices choices;
    choices.quality = options.quality;
    choices.maxBytes = options.maxBytes;
    choices.defaultJpegQuality = defaultJpegQuality;
    choices.exif = exif;
    return choices;
}
