#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/formats/arriving_bytes.h"

// A picture file's bytes as one load reads them: the start that was read to
// recognise the file and read its headers, and the rest, read once, when a
// decode asks for the whole file. A file already in memory is whole from
// the start. Each byte of the file is read once: a decoder that opens the
// file for its headers decodes from that same opening.
class PictureSource {
public:
    // A whole file held elsewhere, which must outlive the source.
    explicit PictureSource(ByteView whole);
    // A file's first bytes, the size the whole file had when it was opened,
    // and its rest as it arrives; rest must outlive the source.
    PictureSource(Bytes start, std::uint64_t fileSize, ArrivingBytes& rest);

    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;

    // The bytes read so far: the start, or the whole file.
    ByteView bytes() const { return bytes_; }
    bool isWhole() const { return bytes_.size == fileSize_; }

    // The whole file, its rest read on the first call; nothing when the
    // rest cannot be read, does not hold what the file's size said, or was
    // taken a piece at a time.
    std::optional<ByteView> whole();

    // The rest of the file, for a decoder that reads it a piece at a time
    // and never holds it whole: null when the file is whole already or its
    // rest was taken before. whole() gives nothing after it.
    ArrivingBytes* takeRest();

private:
    Bytes held_;
    ByteView bytes_;
    std::uint64_t fileSize_ = 0;
    ArrivingBytes* rest_ = nullptr;
};
