// WebP through libwebp's one-call encoders, which take the rows as they
// lie: blue, green, red and, with alpha, alpha bytes, read from the top row
// on by the stride, which is negative for rows stored bottom first.
// Failures come back as a zero length.

#include <climits>
#include <cstring>

#include <webp/encode.h>

#include "imaging/encoders/encoders.h"
#include "imaging/encoders/webp_chunks.h"

namespace {

// The file libwebp made, freed on every path.
class WebpOutput {
public:
    WebpOutput() = default;
    WebpOutput(const WebpOutput&) = delete;
    WebpOutput& operator=(const WebpOutput&) = delete;
    ~WebpOutput() { WebPFree(data_); }

    std::uint8_t** receiver() { return &data_; }
    const std::uint8_t* data() const { return data_; }

private:
    std::uint8_t* data_ = nullptr;
};

std::size_t encodeLossless(const SquareRows& rows, int stride, std::uint8_t** output) {
    return rows.alpha ? WebPEncodeLosslessBGRA(rows.top, rows.width, rows.height, stride, output)
                      : WebPEncodeLosslessBGR(rows.top, rows.width, rows.height, stride, output);
}

std::size_t encodeLossy(const SquareRows& rows, int stride, int quality, std::uint8_t** output) {
    const auto factor = static_cast<float>(quality);
    return rows.alpha ? WebPEncodeBGRA(rows.top, rows.width, rows.height, stride, factor, output)
                      : WebPEncodeBGR(rows.top, rows.width, rows.height, stride, factor, output);
}

}  // namespace

Bytes encodeWebp(const SquareRows& rows, std::optional<int> lossyQuality, ByteView exif) {
    if (rows.rowBytes() > static_cast<std::size_t>(INT_MAX)) return Bytes();
    const int stride = static_cast<int>(rows.stride);
    WebpOutput output;
    const std::size_t size = lossyQuality ? encodeLossy(rows, stride, *lossyQuality, output.receiver())
                                          : encodeLossless(rows, stride, output.receiver());
    if (size == 0 || output.data() == nullptr) return Bytes();
    if (exif.size != 0) return withExifChunk({output.data(), size}, exif, rows.width, rows.height, rows.alpha);
    Bytes file = Bytes::tryOfSize(size);
    if (!file.empty()) std::memcpy(file.data(), output.data(), size);
    return file;
}
