// The file access that is the same on every platform, built on each
// platform's own primitives (posix/files.cpp, win32/files.cpp).

#include "platform/files.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/file_bytes.h"
#include "platform/memory.h"

bool fitsOneBlock(std::uint64_t size) {
    // Empty files and files over INT32_MAX bytes are refused before memory is asked about, so a 3
    // GB file is never read into one block, however much memory the machine has.
    return size != 0 && size <= static_cast<std::uint64_t>(INT32_MAX) && memoryCanHold(static_cast<std::size_t>(size));
}

Bytes firstBytes(Bytes bytes, std::size_t count) {
    // A read that filled the block returns it without a copy. A shorter one copies into a block of
    // exactly count bytes: a 10-byte file read with count 4096 gives 10 bytes.
    if (count == bytes.size()) return bytes;
    Bytes first = Bytes::tryOfSize(count);
    if (!first.empty()) std::copy(bytes.data(), bytes.data() + count, first.data());
    return first;
}

std::optional<Bytes> readPiece(FileReader& reader, std::size_t count) {
    Bytes bytes = Bytes::tryOfSize(count);
    if (bytes.empty()) return std::nullopt;
    const std::optional<std::size_t> n = reader.read(bytes.data(), count);
    if (!n) return std::nullopt;
    // n may be 0 at the end of the file, and that gives an empty block, not nothing.
    return firstBytes(std::move(bytes), *n);
}

std::optional<Bytes> readFileStart(const char* path, std::size_t count) {
    const std::unique_ptr<FileReader> reader = openFileReader(path);
    if (!reader) return std::nullopt;
    return readPiece(*reader, count);
}

std::optional<Bytes> readWholeFile(const char* path) {
    std::optional<IdentifiedFile> file = readIdentifiedFile(path);
    if (!file) return std::nullopt;
    return std::move(file->bytes);
}
