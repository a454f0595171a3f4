#include "imaging/formats/picture_source.h"

#include <cstring>
#include <limits>
#include <utility>

PictureSource::PictureSource(ByteView whole) : bytes_(whole), fileSize_(whole.size) {}

PictureSource::PictureSource(Bytes start, std::uint64_t fileSize, ArrivingBytes& rest)
    : held_(std::move(start)), bytes_(held_.view()), fileSize_(fileSize), rest_(&rest) {
    if (bytes_.size > fileSize_) fileSize_ = bytes_.size;
}

std::optional<ByteView> PictureSource::whole() {
    if (isWhole()) return bytes_;
    if (rest_ == nullptr || fileSize_ > std::numeric_limits<std::size_t>::max()) return std::nullopt;
    ArrivingBytes& rest = *std::exchange(rest_, nullptr);
    Bytes whole = Bytes::tryOfSize(static_cast<std::size_t>(fileSize_));
    if (whole.empty()) return std::nullopt;
    std::memcpy(whole.data(), bytes_.data, bytes_.size);
    const std::size_t missing = whole.size() - bytes_.size;
    const std::optional<std::size_t> read = rest.read(whole.data() + bytes_.size, missing);
    if (!read || *read != missing) return std::nullopt;
    held_ = std::move(whole);
    bytes_ = held_.view();
    return bytes_;
}

ArrivingBytes* PictureSource::takeRest() { return isWhole() ? nullptr : std::exchange(rest_, nullptr); }
