#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/formats/arriving_bytes.h"

// A picture file's bytes as one load reads them: the start that was read to
// recognise the file and read its headers, and the rest, read once: whole,
// when a decode asks for the whole file, or a piece at a time by a decode
// that reads on from the start (rest()). A file already in memory is whole
// from the start. Each byte of the file is read once: a decoder that opens
// the file for its headers decodes from that same opening.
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
    // The start the source was made with; it stays where it is when the
    // whole file is read.
    ByteView start() const { return start_; }
    bool isWhole() const { return bytes_.size == fileSize_; }

    // The whole file, its rest read on the first call; nothing when the
    // rest cannot be read, does not hold what the file's size said, or was
    // read a piece at a time already.
    std::optional<ByteView> whole();

    // The bytes after the start, a piece at a time: from memory once the
    // whole file is read, else from the file, which whole() then no longer
    // reads.
    ArrivingBytes& rest() { return restReader_; }

private:
    class RestReader final : public ArrivingBytes {
    public:
        explicit RestReader(PictureSource& source) : source_(source) {}
        std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) override;

    private:
        PictureSource& source_;
        std::uint64_t handedOut_ = 0;
    };

    Bytes held_;   // the start as read, or nothing for a file in memory
    Bytes whole_;  // once read
    ByteView start_;
    ByteView bytes_;
    std::uint64_t fileSize_ = 0;
    ArrivingBytes* arriving_ = nullptr;  // until the rest is read or begun
    bool restBegun_ = false;
    RestReader restReader_{*this};
};
