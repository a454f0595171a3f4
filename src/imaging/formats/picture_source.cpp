/*
 * Holds a picture file's bytes for opening. The bytes are either whole from the outset, or a held
 * start with the rest arriving from an ArrivingBytes. whole() reads all of the rest into one
 * buffer at once, while RestReader hands the rest out piece by piece. Once RestReader has begun
 * reading arriving bytes, whole() gives nothing.
 */
#include "imaging/formats/picture_source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

PictureSource::PictureSource(ByteView whole) : start_(whole), bytes_(whole), fileSize_(whole.size) {}

PictureSource::PictureSource(Bytes start, std::uint64_t fileSize, ArrivingBytes& rest)
    : held_(std::move(start)), start_(held_.view()), bytes_(start_), fileSize_(fileSize), arriving_(&rest) {
    // A start longer than the announced size raises that size, so the missing count in whole()
    // cannot underflow.
    if (bytes_.size > fileSize_) fileSize_ = bytes_.size;
}

std::optional<ByteView> PictureSource::whole() {
    if (isWhole()) return bytes_;
    if (restBegun_ || arriving_ == nullptr || fileSize_ > std::numeric_limits<std::size_t>::max()) {
        return std::nullopt;
    }
    // arriving_ is cleared before the read, so only one attempt is made; after a failure, later
    // calls give nothing.
    ArrivingBytes& arriving = *std::exchange(arriving_, nullptr);
    Bytes whole = Bytes::tryOfSize(static_cast<std::size_t>(fileSize_));
    if (whole.empty()) return std::nullopt;
    std::memcpy(whole.data(), start_.data, start_.size);
    const std::size_t missing = whole.size() - start_.size;
    const std::optional<std::size_t> read = arriving.read(whole.data() + start_.size, missing);
    // A short read counts as a failure: the buffer is kept only when it is filled to fileSize_.
    if (!read || *read != missing) return std::nullopt;
    whole_ = std::move(whole);
    bytes_ = whole_.view();
    return bytes_;
}

std::optional<std::size_t> PictureSource::RestReader::read(std::uint8_t* into, std::size_t count) {
    if (source_.isWhole()) {
        // For example, with a 100-byte start, a 1000-byte file and 300 bytes handed out, the copy
        // starts at 400 and takes at most 600 bytes.
        const std::uint64_t at = source_.start_.size + handedOut_;
        const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(count, source_.bytes_.size - at));
        std::memcpy(into, source_.bytes_.data + at, taken);
        handedOut_ += taken;
        return taken;
    }
    if (source_.arriving_ == nullptr) return std::nullopt;
    // Marking the rest as begun stops whole() from trying to read it all.
    source_.restBegun_ = true;
    const std::optional<std::size_t> read = source_.arriving_->read(into, count);
    if (read) handedOut_ += *read;
    return read;
}
