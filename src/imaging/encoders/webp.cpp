// Lossless WebP through libwebp's one-call encoder, which takes the
// bitmap's rows as they lie: blue, green and red bytes, read from the top
// row up through memory (a negative stride). Failures come back as a zero
// length.

#include <climits>
#include <cstring>

#include <webp/encode.h>

#include "imaging/encoders/encoders.h"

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

}  // namespace

Bytes encodeWebp(const BitmapRows& rows) {
    if (rows.rowLength > static_cast<std::size_t>(INT_MAX)) return Bytes();
    const int stride = -static_cast<int>(rows.rowLength);
    WebpOutput output;
    const std::size_t size = WebPEncodeLosslessBGR(rows.row(0), rows.width, rows.height, stride, output.receiver());
    if (size == 0 || output.data() == nullptr) return Bytes();
    Bytes file = Bytes::tryOfSize(size);
    if (!file.empty()) std::memcpy(file.data(), output.data(), size);
    return file;
}
