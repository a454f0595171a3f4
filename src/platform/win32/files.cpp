#include "platform/files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_bytes.h"

namespace {

// Owns a file handle.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    ~FileHandle() {
        if (valid()) ::CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now, reporting whether the close succeeded.
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// ReadFile and WriteFile move at most a DWORD at a time; a gigabyte per call
// keeps every count well inside it.
constexpr std::size_t largestTransfer = std::size_t(1) << 30;

// The UTF-8 path as UTF-16 for the wide calls; nothing for broken UTF-8.
std::optional<std::wstring> widePath(const char* path) {
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 1) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length) != length) {
        return std::nullopt;
    }
    wide.pop_back();  // the terminating zero
    return wide;
}

// Opens an existing plain file; others may read it meanwhile, not write it.
FileHandle openForReading(const char* path) {
    const auto wide = widePath(path);
    if (!wide) return FileHandle(INVALID_HANDLE_VALUE);
    FileHandle file(::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // Devices and pipes are no picture files.
    if (file.valid() && ::GetFileType(file.get()) != FILE_TYPE_DISK) return FileHandle(INVALID_HANDLE_VALUE);
    return file;
}

std::int64_t timeValue(const FILETIME& time) {
    return static_cast<std::int64_t>((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The identity of an open file: its volume and index, its size, the time of
// its last write and of its last change (in units of 100 ns).
std::optional<FileIdentity> identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(file, &information) ||
        !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.device = information.dwVolumeSerialNumber;
    identity.index = (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.size = (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    identity.written = timeValue(information.ftLastWriteTime);
    identity.changed = times.ChangeTime.QuadPart;
    return identity;
}

// Reads until count bytes are in or the file ends; the number read, or
// nothing on an error.
std::optional<std::size_t> readFully(HANDLE file, std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<DWORD>(std::min(count - done, largestTransfer));
        DWORD n = 0;
        if (!::ReadFile(file, into + done, chunk, &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        done += n;
    }
    return done;
}

bool writeFully(HANDLE file, const std::uint8_t* from, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<DWORD>(std::min(count - done, largestTransfer));
        DWORD n = 0;
        if (!::WriteFile(file, from + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

// A plain file read through its handle.
class HandleReader final : public FileReader {
public:
    explicit HandleReader(FileHandle file) : file_(std::move(file)) {}

    std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) override {
        return readFully(file_.get(), into, count);
    }

    std::optional<FileIdentity> identity() const override { return identityOf(file_.get()); }

private:
    FileHandle file_;
};

// The path a save writes to. An existing file is named by its final path,
// which no symbolic link or junction stands in: replacing a link would
// leave the file it leads to as it was. A path where nothing is yet stays
// as it is. Nothing for a link that leads nowhere, whose target the system
// does not name: refused rather than turned into a file.
std::optional<std::wstring> pathBehindLinks(const std::wstring& path) {
    FileHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        const bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        return isLink ? std::nullopt : std::optional<std::wstring>(path);
    }
    const DWORD length = ::GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    std::wstring finalPath(length, L'\0');
    const DWORD written =
        ::GetFinalPathNameByHandleW(file.get(), finalPath.data(), length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (written == 0 || written >= length) return std::nullopt;
    finalPath.resize(written);
    return finalPath;
}

// Everything up to and including the last separator or drive colon: the
// temporary file's name goes right after it, so it lands in the target's
// own folder and the final move stays on one volume.
std::wstring folderPrefixOf(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

// Creates a new, empty temporary file beside the target, open for writing
// and shared with no one; its name goes to name.
FileHandle createTemporaryBeside(const std::wstring& target, std::wstring& name) {
    const std::wstring prefix = folderPrefixOf(target) + L".squarepic-" + std::to_wstring(::GetCurrentProcessId()) +
                                L"-" + std::to_wstring(::GetTickCount64()) + L"-";
    // A name taken by another file is tried again with the next number;
    // a handful of tries is plenty, since the names are this process's own.
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = prefix + std::to_wstring(attempt) + L".tmp";
        FileHandle file(
            ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid() || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return FileHandle(INVALID_HANDLE_VALUE);
}

}  // namespace

std::unique_ptr<FileReader> openFileReader(const char* path) {
    FileHandle file = openForReading(path);
    if (!file.valid()) return nullptr;
    return std::make_unique<HandleReader>(std::move(file));
}

std::optional<FileIdentity> fileIdentity(const char* path) {
    const auto wide = widePath(path);
    if (!wide) return std::nullopt;
    // Opened for its attributes only, shared with everyone: nothing is read
    // and no other program is kept from the file. A folder opens too, and
    // has an identity of its own.
    const FileHandle file(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return std::nullopt;
    return identityOf(file.get());
}

std::optional<IdentifiedFile> readIdentifiedFile(const char* path) {
    FileHandle file = openForReading(path);
    LARGE_INTEGER fileSize{};
    if (!file.valid() || !::GetFileSizeEx(file.get(), &fileSize)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(fileSize.QuadPart);
    if (!fitsOneBlock(size)) return std::nullopt;
    Bytes bytes = Bytes::tryOfSize(static_cast<std::size_t>(size));
    if (bytes.empty()) return std::nullopt;
    // Nobody can write the file while it is open for reading here, so the
    // identity before the read is that of the bytes read, unless they were
    // cut short.
    std::optional<FileIdentity> identity = identityOf(file.get());
    // A file cut short while it is read gives the bytes that arrived, which
    // decode as far as they go, like a file that was short from the start.
    const auto n = readFully(file.get(), bytes.data(), bytes.size());
    if (!n || *n == 0) return std::nullopt;
    if (*n != size) identity.reset();
    return IdentifiedFile{firstBytes(std::move(bytes), *n), identity};
}

bool replaceFileAtomically(const char* path, ByteView data) {
    const auto given = widePath(path);
    if (!given) return false;
    const auto target = pathBehindLinks(*given);
    if (!target) return false;
    const DWORD attributes = ::GetFileAttributesW(target->c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;

    std::wstring temporary;
    FileHandle file = createTemporaryBeside(*target, temporary);
    if (!file.valid()) return false;
    const bool written =
        writeFully(file.get(), data.data, data.size) && ::FlushFileBuffers(file.get()) && file.close();
    // The move fails, and the target stays as it was, while another program
    // holds the target open without sharing it for deletion.
    if (!written ||
        !::MoveFileExW(temporary.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (file.valid()) file.close();
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}
