#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/bytes.h"

// File access for the core. Paths are UTF-8 and reach the platform without
// loss. Each platform has its own implementation of these functions.

// Up to count bytes from the start of the file; nothing when it cannot be
// opened or is no regular file (a folder, a pipe, a device). Other openers
// may read the file meanwhile, not write it. Opening never waits.
std::optional<Bytes> readFileStart(const char* path, std::size_t count);

// The whole file, as readFileStart opens it; when the file is cut short
// while it is read, the bytes that arrived. Nothing when it cannot be
// opened, is no regular file, is empty or too large for one block, or when
// no byte arrives.
std::optional<Bytes> readWholeFile(const char* path);

// What tells one content of a file from any other without reading it: the
// file itself (its device or volume and its index there), its size, and the
// times of its last write and of its last status change, in the platform's
// finest unit. A rewrite whose write time is set back still moves the
// change time, which no program can set.
//
// That holds only as finely as the file system stamps the change time:
// Linux before 6.13 stamps it once a kernel tick (a few milliseconds), so
// a rewrite of the same size within one tick of the last change, its write
// time set back, keeps the identity and goes unseen. FAT keeps its write
// time to 2 s and no change time of its own, so there such a rewrite may
// go unseen whenever it comes.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t written = 0;
    std::int64_t changed = 0;

    bool operator==(const FileIdentity& other) const {
        return device == other.device && index == other.index && size == other.size &&
               written == other.written && changed == other.changed;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file at path now, links followed, asked of the file
// system alone; nothing when it cannot be had.
std::optional<FileIdentity> fileIdentity(const char* path);

// A file open for reading from its start onwards, a piece at a time, so
// that a decoder need not hold the whole file; closed when it goes.
class FileReader {
public:
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    virtual ~FileReader() = default;

    // Reads the next bytes into into until count are in or the file ends;
    // the number read (fewer than count only at the end), or nothing when
    // the system reports an error.
    virtual std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) = 0;
    // The identity of the open file now, or nothing when it cannot be had.
    // A reader that finishes with the identity it started with has read
    // one content of the file.
    virtual std::optional<FileIdentity> identity() const = 0;
};

// The file at path opened as readFileStart opens it; null when it cannot
// be opened or is no regular file.
std::unique_ptr<FileReader> openFileReader(const char* path);

// Up to count bytes from where reader stands; nothing on an error.
std::optional<Bytes> readPiece(FileReader& reader, std::size_t count);

// A whole file and the identity it had while it was read: none when it
// changed meanwhile, so that the bytes stand for no identity.
struct IdentifiedFile {
    Bytes bytes;
    std::optional<FileIdentity> identity;
};

// As readWholeFile, with the file's identity.
std::optional<IdentifiedFile> readIdentifiedFile(const char* path);

// Replaces the file at path by data, or leaves it exactly as it was: the
// bytes go to a temporary file beside it, which is flushed to disk and then
// put in the target's place. A symbolic link is written through: the file
// it leads to is replaced (created, for a link that leads nowhere yet) and
// the link stays. A read-only target is refused. False on any failure, with
// no temporary file left behind.
bool replaceFileAtomically(const char* path, ByteView data);
