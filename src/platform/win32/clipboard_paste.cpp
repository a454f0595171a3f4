#include "platform/win32/clipboard_paste.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>

#include "app/byte_view.h"
#include "platform/files.h"
#include "platform/win32/clipboard_session.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr std::size_t fileHeaderSize = 14;

// The names of a file list through DragQueryFileW, carried to UTF-8.
std::vector<std::string> pathsOfFileList(HDROP list) {
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFileW(list, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(list, i, nullptr, 0);
        std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
        if (length == 0 || ::DragQueryFileW(list, i, name.data(), length + 1) != length) continue;
        name.resize(length);
        paths.push_back(utf8FromWide(name));
    }
    return paths;
}

std::vector<std::string> copiedFiles() {
    auto list = static_cast<HDROP>(::GetClipboardData(CF_HDROP));
    if (list == nullptr) return {};
    return pathsOfFileList(list);
}

// Where the pixels start in a device-independent bitmap: after its header,
// the colour masks of a plain header's bit fields, and its colour table.
std::size_t pixelOffsetOf(const BITMAPINFOHEADER& header) {
    std::size_t offset = header.biSize;
    if (header.biSize == sizeof(BITMAPINFOHEADER) && header.biCompression == BI_BITFIELDS) offset += 3 * 4;
    std::size_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8) colours = std::size_t{1} << header.biBitCount;
    return offset + colours * sizeof(RGBQUAD);
}

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The copied picture as a bitmap file: the device-independent bitmap after
// a file header of its own. Empty when there is none.
std::vector<std::uint8_t> copiedBitmapFile() {
    const LockedGlobal dib(::GetClipboardData(CF_DIB));
    if (dib.data() == nullptr || dib.size() < sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    if (header.biSize < sizeof header || header.biSize > dib.size()) return {};
    const std::size_t fileSize = fileHeaderSize + dib.size();
    std::vector<std::uint8_t> file(fileSize);
    file[0] = 'B';
    file[1] = 'M';
    putLittleEndian(file, 2, static_cast<std::uint32_t>(fileSize), 4);
    putLittleEndian(file, 10, static_cast<std::uint32_t>(fileHeaderSize + pixelOffsetOf(header)), 4);
    std::memcpy(file.data() + fileHeaderSize, dib.data(), dib.size());
    return file;
}

std::wstring temporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return {};
    return std::wstring(folder, length);
}

}  // namespace

ClipboardPaste::~ClipboardPaste() {
    for (const std::wstring& path : written_) ::DeleteFileW(path.c_str());
}

std::vector<std::string> ClipboardPaste::paths(HWND owner) {
    const ClipboardSession clipboard(owner);
    if (!clipboard.isOpen()) return {};
    std::vector<std::string> files = copiedFiles();
    if (!files.empty()) return files;
    const std::vector<std::uint8_t> bitmapFile = copiedBitmapFile();
    if (bitmapFile.empty()) return {};
    std::string path = writePicture(bitmapFile);
    if (path.empty()) return {};
    return {std::move(path)};
}

// Each paste gets a file of its own, so the square of an earlier paste is
// never drawn from a later one's picture.
std::string ClipboardPaste::writePicture(const std::vector<std::uint8_t>& bitmapFile) {
    const std::wstring folder = temporaryFolder();
    if (folder.empty()) return {};
    const std::wstring path = folder + L"squarepic-pasted-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(written_.size() + 1) + L".bmp";
    const std::string corePath = utf8FromWide(path);
    if (!replaceFileAtomically(corePath.c_str(), ByteView{bitmapFile.data(), bitmapFile.size()})) return {};
    written_.push_back(path);
    return corePath;
}
