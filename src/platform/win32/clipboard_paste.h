#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What the paste key hands the core, as a drop would hand it: the copied
// files (CF_HDROP), or a copied picture (CF_DIB) written as a bitmap file
// of the program's own under the temporary folder. The written files stay
// while the window may still draw squares from them, and go with this.
class ClipboardPaste {
public:
    ClipboardPaste() = default;
    ClipboardPaste(const ClipboardPaste&) = delete;
    ClipboardPaste& operator=(const ClipboardPaste&) = delete;
    ~ClipboardPaste();

    // The paths (UTF-8) the clipboard gives; none when it holds neither
    // files nor a picture, or the picture cannot be written.
    std::vector<std::string> paths(HWND owner);

private:
    std::string writePicture(const std::vector<std::uint8_t>& bitmapFile);

    std::vector<std::wstring> written_;
};
