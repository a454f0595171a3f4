#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_bytes.h"

namespace {

// Owns a file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Opens a regular file for reading. The open itself never waits: a named
// pipe nobody writes, a device or a socket would hold the window in open or
// read, so they are taken without blocking and then refused as a folder is.
FileDescriptor openForReading(const char* path) {
    FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return FileDescriptor(-1);
    return fd;
}

// Reads until count bytes are in or the file ends; the number read, or -1.
ssize_t readFully(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, into + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool writeFully(int fd, const std::uint8_t* from, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, from + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::int64_t nanosecondsOf(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity identityOf(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.index = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::uint64_t>(status.st_size);
    identity.written = nanosecondsOf(status.st_mtim);
    identity.changed = nanosecondsOf(status.st_ctim);
    return identity;
}

// What a symbolic link holds; nothing when path is no link.
std::optional<std::string> linkContent(const std::string& path) {
    std::string content(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), content.data(), content.size());
    if (n < 0 || static_cast<std::size_t>(n) >= content.size()) return std::nullopt;
    content.resize(static_cast<std::size_t>(n));
    return content;
}

// The path a save writes to: path itself, or for a symbolic link the path
// at the end of its chain of links, whether a file is there yet or not. A
// relative link is taken from the link's own folder. Nothing for a chain
// that does not end (a loop), as the system's own limit has it.
std::optional<std::string> pathBehindLinks(const char* path) {
    constexpr int mostLinksFollowed = 40;
    std::string current = path;
    for (int followed = 0; followed <= mostLinksFollowed; ++followed) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        const std::optional<std::string> content = linkContent(current);
        if (!content || content->empty()) return std::nullopt;
        current = content->front() == '/' ? *content : folderOf(current) + "/" + *content;
    }
    return std::nullopt;
}

// Creates a new, empty temporary file in folder, open for writing, under
// a name its own (this process's id and a number no other of its writers
// takes); its name goes to name. A new file is created as 0666, an
// existing one's copy as 0600 until it takes that file's mode: the system
// applies the creation mask and any default ACL of the folder to them, as
// to every file made while other writers run.
FileDescriptor createTemporaryIn(const std::string& folder, mode_t mode, std::string& name) {
    static std::atomic<std::uint64_t> numbers{0};
    const std::string prefix = folder + "/.squarepic-" + std::to_string(::getpid()) + "-";
    // A name left by an earlier process of the same id is tried again with
    // the next number.
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = prefix + std::to_string(numbers++);
        FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.valid() || errno != EEXIST) return fd;
    }
    return FileDescriptor(-1);
}

// A regular file read through its descriptor.
class DescriptorReader final : public FileReader {
public:
    explicit DescriptorReader(FileDescriptor fd) : fd_(std::move(fd)) {}

    std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) override {
        const ssize_t n = readFully(fd_.get(), into, count);
        if (n < 0) return std::nullopt;
        return static_cast<std::size_t>(n);
    }

    std::optional<FileIdentity> identity() const override {
        struct stat status {};
        if (::fstat(fd_.get(), &status) != 0) return std::nullopt;
        return identityOf(status);
    }

private:
    FileDescriptor fd_;
};

// Makes the renamed file durable: its folder's entry is flushed too.
void syncFolder(const std::string& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::unique_ptr<FileReader> openFileReader(const char* path) {
    FileDescriptor fd = openForReading(path);
    if (!fd.valid()) return nullptr;
    return std::make_unique<DescriptorReader>(std::move(fd));
}

std::optional<FileIdentity> fileIdentity(const char* path) {
    struct stat status {};
    if (::stat(path, &status) != 0) return std::nullopt;
    return identityOf(status);
}

std::optional<IdentifiedFile> readIdentifiedFile(const char* path) {
    FileDescriptor fd = openForReading(path);
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (!fitsOneBlock(size)) return std::nullopt;
    Bytes bytes = Bytes::tryOfSize(static_cast<std::size_t>(size));
    if (bytes.empty()) return std::nullopt;
    // A file cut short while it is read gives the bytes that arrived, which
    // decode as far as they go, like a file that was short from the start.
    // Its identity is then of no use: the bytes are not what the file holds.
    const ssize_t n = readFully(fd.get(), bytes.data(), bytes.size());
    if (n <= 0) return std::nullopt;
    IdentifiedFile file{firstBytes(std::move(bytes), static_cast<std::size_t>(n)), identityOf(status)};
    struct stat after {};
    if (static_cast<std::uint64_t>(n) != size || ::fstat(fd.get(), &after) != 0 || identityOf(after) != *file.identity) {
        file.identity.reset();
    }
    return file;
}

bool replaceFileAtomically(const char* path, ByteView data) {
    // Replacing a link by a regular file would leave the file it leads to
    // as it was, while the save seemed to succeed.
    const std::optional<std::string> resolved = pathBehindLinks(path);
    if (!resolved) return false;
    const std::string& target = *resolved;
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    // Read-only means no write bit; the bits count even for a user whom the
    // system would let write anyway.
    const bool readOnly = (status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
    if (exists && (!S_ISREG(status.st_mode) || readOnly)) return false;

    std::string temporary;
    FileDescriptor fd = createTemporaryIn(folderOf(target), exists ? 0600 : 0666, temporary);
    if (!fd.valid()) return false;
    // A replaced file keeps its permissions; a new one has those the system
    // gave it.
    const bool moded = !exists || ::fchmod(fd.get(), status.st_mode & 07777) == 0;
    const bool written = moded && writeFully(fd.get(), data.data, data.size) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}
