#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("squarepic-files-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Paths as UTF-8, the way the core carries them on every platform.
    std::string path(const char* name) const { return (folder_ / fs::u8path(name)).u8string(); }
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().u8string());
        return names;
    }

    fs::path folder_;
};

std::string contentOf(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(fs::u8path(path), std::ios::binary) << text;
}

// No write permission on POSIX, the read-only attribute on Windows.
void setReadOnly(const std::string& path, bool readOnly) {
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(fs::u8path(path), readOnly ? readable : readable | fs::perms::owner_write);
}

ByteView viewOf(const std::string& text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

TEST_F(FilesTest, ReadsTheStartAndTheWhole) {
    writeText(path("a.bin"), "0123456789");
    EXPECT_EQ(readFileStart(path("a.bin").c_str(), 8)->size(), 8u);
    EXPECT_EQ(readFileStart(path("a.bin").c_str(), 20)->size(), 10u);
    EXPECT_EQ(readWholeFile(path("a.bin").c_str())->size(), 10u);
    EXPECT_FALSE(readWholeFile(path("missing").c_str()));
    EXPECT_FALSE(readWholeFile(folder_.string().c_str()));  // a folder is no file
}

// A reader goes on where its last read ended, gives fewer bytes only at
// the end, and (where others may write meanwhile) sees the file change.
TEST_F(FilesTest, AReaderReadsOnInPiecesAndSeesTheFileChange) {
    const std::string name = path("piece\xC3\xA9s.bin");  // a name beyond ASCII
    writeText(name, "0123456789");
    const std::unique_ptr<FileReader> reader = openFileReader(name.c_str());
    ASSERT_TRUE(reader);
    const std::optional<FileIdentity> opened = reader->identity();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size, 10u);
    std::uint8_t piece[6] = {};
    EXPECT_EQ(reader->read(piece, 4), 4u);
    EXPECT_EQ(std::string(piece, piece + 4), "0123");
    EXPECT_EQ(reader->read(piece, 6), 6u);
    EXPECT_EQ(std::string(piece, piece + 6), "456789");
    EXPECT_EQ(reader->read(piece, 6), 0u);

    const std::unique_ptr<FileReader> second = openFileReader(name.c_str());
    ASSERT_TRUE(second);
    EXPECT_EQ(readPiece(*second, 3)->size(), 3u);
    EXPECT_EQ(readPiece(*second, 20)->size(), 7u);
#ifndef _WIN32
    // Windows lets nobody write a file while it is read.
    std::ofstream(fs::u8path(name), std::ios::binary | std::ios::app) << "more";
    EXPECT_NE(reader->identity(), opened);
#endif

    EXPECT_FALSE(openFileReader(path("missing").c_str()));
    EXPECT_FALSE(openFileReader(folder_.string().c_str()));  // a folder is no file
}

TEST_F(FilesTest, ReplacesAndCreatesWholeFiles) {
    writeText(path("out.bmp"), "old content");
    EXPECT_TRUE(replaceFileAtomically(path("out.bmp").c_str(), viewOf("new")));
    EXPECT_EQ(contentOf(path("out.bmp")), "new");
    EXPECT_TRUE(replaceFileAtomically(path("caf\xC3\xA9 \xE2\x9C\x93.bmp").c_str(), viewOf("x")));
    EXPECT_EQ(contentOf(path("caf\xC3\xA9 \xE2\x9C\x93.bmp")), "x");
    EXPECT_EQ(namesInFolder().size(), 2u);
}

TEST_F(FilesTest, RefusesAReadOnlyTargetAndAMissingFolder) {
    writeText(path("locked.bmp"), "keep me");
    setReadOnly(path("locked.bmp"), true);
    EXPECT_FALSE(replaceFileAtomically(path("locked.bmp").c_str(), viewOf("new")));
    EXPECT_EQ(contentOf(path("locked.bmp")), "keep me");
    EXPECT_FALSE(replaceFileAtomically(path("no folder/out.bmp").c_str(), viewOf("new")));
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"locked.bmp"});
    setReadOnly(path("locked.bmp"), false);  // so that the folder can go
}

#ifdef _WIN32

std::wstring wide(const std::string& utf8) { return fs::u8path(utf8).wstring(); }

TEST_F(FilesTest, ATargetHeldOpenElsewhereStaysAsItWas) {
    writeText(path("held.bmp"), "old content");
    // Another program reading the file, sharing it for reading only.
    const HANDLE held = ::CreateFileW(wide(path("held.bmp")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(replaceFileAtomically(path("held.bmp").c_str(), viewOf("new")));
    ::CloseHandle(held);
    EXPECT_EQ(contentOf(path("held.bmp")), "old content");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"held.bmp"});
}

TEST_F(FilesTest, OthersMayReadNotWriteWhileAFileIsRead) {
    writeText(path("shared.bmp"), "0123456789");
    const HANDLE reader = ::CreateFileW(wide(path("shared.bmp")).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readWholeFile(path("shared.bmp").c_str())->size(), 10u);
    ::CloseHandle(reader);
    const HANDLE writer = ::CreateFileW(wide(path("shared.bmp")).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(readWholeFile(path("shared.bmp").c_str())) << "read while another program writes";
    ::CloseHandle(writer);
}

bool isLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Wine's ntdll exports its version; Windows' own does not.
bool runningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(FilesTest, ASaveOverALinkWritesThroughToItsTarget) {
    // Wine makes no symbolic links: it answers success and makes none.
    if (runningUnderWine()) GTEST_SKIP() << "Wine makes no symbolic links";
    fs::create_directories(folder_ / "pictures");
    writeText(path("pictures/real.bmp"), "old content");
    constexpr DWORD allowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!::CreateSymbolicLinkW(wide(path("link.bmp")).c_str(), wide(path("pictures/real.bmp")).c_str(),
                               allowUnprivileged) ||
        !isLink(path("link.bmp"))) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_TRUE(replaceFileAtomically(path("link.bmp").c_str(), viewOf("new content")));
    EXPECT_TRUE(isLink(path("link.bmp")));
    EXPECT_EQ(contentOf(path("pictures/real.bmp")), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "pictures"), fs::directory_iterator()), 1);
}

#else

TEST_F(FilesTest, AShortWriteLeavesTheOldFileAsItWas) {
    writeText(path("out.bmp"), "old content");
    // A child with a file size limit of 4 bytes: its write stops part-way.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(replaceFileAtomically(path("out.bmp").c_str(), viewOf("much longer content")) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut-off write reported success";
    EXPECT_EQ(contentOf(path("out.bmp")), "old content");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"out.bmp"});
}

// Runs read on a thread of its own; false when it is still waiting after
// a few seconds, in which case release (opening the other end of a pipe,
// say) lets it finish before the test goes on.
bool returnsAtOnce(const std::function<void()>& read, const std::function<void()>& release) {
    std::future<void> done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    release();
    done.wait();
    return false;
}

TEST_F(FilesTest, APipeOrADeviceIsRefusedWithoutWaiting) {
    const std::string pipe = path("pipe.bmp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening the writing end without blocking works only while the reader
    // waits in its open; a few tries catch it there.
    const auto releasePipe = [&pipe] {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    for (const std::string& name : {pipe, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        bool startRead = true;
        bool wholeRead = true;
        EXPECT_TRUE(returnsAtOnce([&] { startRead = readFileStart(name.c_str(), 8).has_value(); }, releasePipe));
        EXPECT_TRUE(returnsAtOnce([&] { wholeRead = readWholeFile(name.c_str()).has_value(); }, releasePipe));
        EXPECT_FALSE(startRead);
        EXPECT_FALSE(wholeRead);
    }
}

// A file whose length says more than a read gives: the kernel's attribute
// files state a page and hold a line. They stand in for a file cut short
// while it is read.
TEST_F(FilesTest, AFileCutShortWhileReadGivesTheBytesThatArrived) {
    const char* attribute = "/sys/devices/system/cpu/online";
    struct stat status {};
    if (::stat(attribute, &status) != 0 || status.st_size <= 64) GTEST_SKIP() << "no attribute file to read";
    const std::optional<Bytes> bytes = readWholeFile(attribute);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(bytes->size(), 0u);
    EXPECT_LT(bytes->size(), static_cast<std::size_t>(status.st_size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()), contentOf(attribute));
}

bool isLink(const std::string& path) { return fs::is_symlink(fs::u8path(path)); }

fs::perms permissionsOf(const std::string& path) { return fs::status(fs::u8path(path)).permissions(); }

TEST_F(FilesTest, ASaveOverALinkWritesThroughToItsTarget) {
    fs::create_directories(folder_ / "pictures");
    writeText(path("pictures/real.bmp"), "old content");
    fs::permissions(fs::u8path(path("pictures/real.bmp")), fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        std::string link;
        std::string leadsTo;  // as the link holds it
    };
    const std::vector<Case> cases = {
        {"absolute.bmp", path("pictures/real.bmp")},
        {"relative.bmp", "pictures/real.bmp"},
        {"chained.bmp", "relative.bmp"},
    };
    for (const Case& test : cases) fs::create_symlink(test.leadsTo, folder_ / test.link);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.link);
        const std::string content = "new through " + test.link;
        EXPECT_TRUE(replaceFileAtomically(path(test.link.c_str()).c_str(), viewOf(content)));
        EXPECT_TRUE(isLink(path(test.link.c_str())));
        EXPECT_EQ(contentOf(path("pictures/real.bmp")), content);
        EXPECT_EQ(permissionsOf(path("pictures/real.bmp")), fs::perms::owner_read | fs::perms::owner_write);
    }
    // The temporary file went to the target's folder and is gone.
    EXPECT_EQ(fs::directory_iterator(folder_ / "pictures")->path().filename(), "real.bmp");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "pictures"), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, ASaveOverADanglingLinkCreatesItsTarget) {
    fs::create_directories(folder_ / "pictures");
    fs::create_symlink("pictures/new.bmp", folder_ / "link.bmp");
    EXPECT_TRUE(replaceFileAtomically(path("link.bmp").c_str(), viewOf("fresh")));
    EXPECT_TRUE(isLink(path("link.bmp")));
    EXPECT_EQ(contentOf(path("pictures/new.bmp")), "fresh");
}

}  // namespace

// The system's umask, held up where it sets the mask to 0: a writer that
// read the mask by setting it and setting it back would be caught between
// its two calls, and a file or folder made there would take no mask.
extern "C" mode_t umask(mode_t mask) noexcept {
    const auto previous = static_cast<mode_t>(::syscall(SYS_umask, mask));
    if (mask == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return previous;
}

namespace {

// The modes of everything under folder that are not the mode given for
// its kind, each counted.
int wrongModesUnder(const fs::path& folder, mode_t fileMode, mode_t folderMode) {
    int wrong = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        const bool read = ::stat(entry.path().c_str(), &status) == 0;
        if (!read || (status.st_mode & 07777) != (S_ISDIR(status.st_mode) ? folderMode : fileMode)) ++wrong;
    }
    return wrong;
}

// Writers side by side, as a batch runs them, with others making folders
// for their squares, under the creation mask 022; then one more file under
// 077. 0 when every file came out as 0644 and every folder as 0755, the
// last file as 0600, and the mask is as it was set.
int writeSideBySideUnderMask022(const fs::path& folder) {
    constexpr int threads = 8;
    constexpr int filesEach = 64;
    ::umask(022);
    std::atomic<int> foldersBegun{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&folder, &foldersBegun, t] {
            const bool makesFolders = t % 2 == 0;
            // Files are written once folders are being made beside them.
            if (!makesFolders) {
                while (foldersBegun < threads / 2) std::this_thread::yield();
            }
            for (int i = 0; i < filesEach; ++i) {
                const std::string name = std::to_string(t) + "-" + std::to_string(i);
                if (makesFolders) {
                    std::error_code error;
                    fs::create_directories(folder / name / "squares", error);
                    if (i == 0) ++foldersBegun;
                } else {
                    replaceFileAtomically((folder / (name + ".bmp")).u8string().c_str(), viewOf("square"));
                }
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    const int wrongModes = wrongModesUnder(folder, 0644, 0755);
    ::umask(077);
    const fs::path last = folder / "under-077.bmp";
    replaceFileAtomically(last.u8string().c_str(), viewOf("square"));
    struct stat status {};
    const bool lastRight = ::stat(last.c_str(), &status) == 0 && (status.st_mode & 07777) == 0600;
    const mode_t maskAfter = ::umask(022);
    std::fprintf(stderr, "%d of %d files and folders with another mode than 0644 or 0755; %s; mask after %03o\n",
                 wrongModes, threads / 2 * filesEach * 3, lastRight ? "0600 under 077" : "not 0600 under 077",
                 static_cast<unsigned>(maskAfter));
    return wrongModes == 0 && lastRight && maskAfter == 077 ? 0 : 1;
}

// The mask belongs to the whole process, so the writes run in a fresh one.
TEST_F(FilesTest, WritersAndFolderMakersSideBySideAllTakeTheCreationMask) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int code = writeSideBySideUnderMask022(folder_);
            fs::remove_all(folder_);
            std::exit(code);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, ALoopOfLinksIsRefused) {
    fs::create_symlink("b.bmp", folder_ / "a.bmp");
    fs::create_symlink("a.bmp", folder_ / "b.bmp");
    EXPECT_FALSE(replaceFileAtomically(path("a.bmp").c_str(), viewOf("x")));
    EXPECT_TRUE(isLink(path("a.bmp")));
    EXPECT_TRUE(isLink(path("b.bmp")));
}

#endif

}  // namespace
