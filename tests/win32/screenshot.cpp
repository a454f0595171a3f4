/*
 * Reads screen pixels into a Raster through GDI. It copies a screen rectangle into a compatible
 * bitmap, then pulls it into the raster's rows as a top-down 32-bit DIB with the top byte cleared.
 * The public functions choose the rectangle: the window frame, or the client area mapped to screen
 * coordinates. saveScreenshot encodes the frame capture as a bitmap file, and
 * saveScreenshotWhereAsked picks that file from an environment variable.
 */
#include "screenshot.h"

#include <cstdlib>

#include "imaging/formats/bitmap_file.h"

namespace {

// The screen's pixels inside the rectangle; a raster's pixels have the
// layout of a top-down 32-bit device-independent bitmap.
std::optional<Raster> screenPixels(const RECT& area) {
    std::optional<Raster> raster = Raster::create(area.right - area.left, area.bottom - area.top);
    if (!raster) return std::nullopt;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, raster->width(), raster->height());
    // The bitmap is selected only for the BitBlt and deselected before GetDIBits, which requires a
    // bitmap that no DC holds.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, raster->width(), raster->height(), screen, area.left, area.top, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = raster->width();
    // A negative height asks for top-down rows, so row 0 is the rectangle's top.
    info.bmiHeader.biHeight = -raster->height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int rows = ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(raster->height()), raster->row(0), &info,
                                 DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // A capture with fewer rows copied than asked for counts as unreadable.
    if (rows != raster->height()) return std::nullopt;
    for (std::int32_t y = 0; y < raster->height(); ++y) {
        // The top byte of a 32-bit BI_RGB pixel is not colour. Clearing it leaves 0x00RRGGBB,
        // which compares directly with colours such as hintColour.
        for (std::int32_t x = 0; x < raster->width(); ++x) raster->row(y)[x] &= 0x00FFFFFF;
    }
    return raster;
}

}  // namespace

std::optional<Raster> screenPixelsOf(HWND window) {
    RECT area{};
    if (!::GetWindowRect(window, &area)) return std::nullopt;
    return screenPixels(area);
}

std::optional<Raster> clientPixelsOf(HWND window) {
    RECT area{};
    if (!::GetClientRect(window, &area)) return std::nullopt;
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return screenPixels(area);
}

bool saveScreenshot(HWND window, const std::wstring& path) {
    const std::optional<Raster> pixels = screenPixelsOf(window);
    if (!pixels) return false;
    const Bytes file = encodeBitmapFile(*pixels);
    // An empty encoding counts as a failure, and no file is created.
    if (file.empty()) return false;
    HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool wrote = ::WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written, nullptr) &&
                       written == file.size();
    // CloseHandle stands left of &&, so it runs even when writing failed.
    return ::CloseHandle(handle) && wrote;
}

namespace {

// The file beside path whose name has -name before its extension.
std::wstring siblingPath(std::wstring path, std::wstring_view name) {
    if (name.empty()) return path;
    const std::size_t dot = path.rfind(L'.');
    const std::size_t folderEnd = path.find_last_of(L"\\/");
    // A dot counts as an extension only after the last separator. window.bmp with name x becomes
    // window-x.bmp, while C:\a.b\shot becomes C:\a.b\shot-x.
    const bool hasExtension = dot != std::wstring::npos && (folderEnd == std::wstring::npos || dot > folderEnd);
    path.insert(hasExtension ? dot : path.size(), L"-" + std::wstring(name));
    return path;
}

}  // namespace

bool saveScreenshotWhereAsked(HWND window, std::wstring_view name) {
    const wchar_t* path = ::_wgetenv(L"SQUAREPIC_SCREENSHOT");
    // When the variable is unset, nothing is written and the result is true.
    return path == nullptr || saveScreenshot(window, siblingPath(path, name));
}
