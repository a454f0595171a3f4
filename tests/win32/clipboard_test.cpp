// The copy and paste keys on the real window, pressed as the keyboard
// presses them (through the system's input, so that the window sees Ctrl
// held): Ctrl+V shows a picture copied by another program as a drop would,
// and Ctrl+C puts the square at the slider's size on the clipboard as a
// device-independent bitmap that other programs paste.

#include <cstring>
#include <vector>

#include "window_input.h"
#include "window_test.h"

namespace {

constexpr std::uint32_t blue = 0x2244DD;

// The clipboard, open while this lives; another program may hold it a
// moment, so opening is tried until it succeeds.
class OpenClipboard {
public:
    OpenClipboard() { open_ = waitUntil([] { return ::OpenClipboard(nullptr) != FALSE; }); }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    ~OpenClipboard() {
        if (open_) ::CloseClipboard();
    }
    bool isOpen() const { return open_; }

private:
    bool open_ = false;
};

// A 24-bit bottom-up DIB of one colour, as a program copying a picture
// puts it on the clipboard.
bool copyPicture(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::size_t size = sizeof(BITMAPINFOHEADER) + rowBytes * std::size_t(height);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr) return false;
    auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(block));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(bytes, &header, sizeof header);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bytes + sizeof header + rowBytes * std::size_t(y);
        for (std::int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(rgb);
            row[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    }
    ::GlobalUnlock(block);
    const OpenClipboard clipboard;
    if (!clipboard.isOpen() || !::EmptyClipboard() || ::SetClipboardData(CF_DIB, block) == nullptr) {
        ::GlobalFree(block);
        return false;
    }
    return true;
}

// The width and height of the DIB on the clipboard; zeros when there is none.
SIZE copiedPictureSize() {
    const OpenClipboard clipboard;
    HANDLE data = clipboard.isOpen() ? ::GetClipboardData(CF_DIB) : nullptr;
    const auto* header = data != nullptr ? static_cast<const BITMAPINFOHEADER*>(::GlobalLock(data)) : nullptr;
    if (header == nullptr) return {0, 0};
    const SIZE size{header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight};
    ::GlobalUnlock(data);
    return size;
}

// Ctrl and the key, pressed and released as the keyboard does, into the
// window in front.
void pressWithControl(WORD key) {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_CONTROL, key, key, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    ::SendInput(4, keys, sizeof(INPUT));
}

class WindowClipboard : public WindowTest {
protected:
    // The keys go to the window in front, with the slider holding the focus.
    void bringToFront() const {
        ::SetForegroundWindow(program.main());
        ASSERT_TRUE(waitUntil([&] { return ::GetForegroundWindow() == program.main(); }));
    }
};

TEST_F(WindowClipboard, ThePasteKeyShowsACopiedPictureAndTheCopyKeyCopiesTheSquare) {
    ASSERT_TRUE(copyPicture(200, 100, blue));
    bringToFront();
    pressWithControl('V');
    EXPECT_TRUE(previewShows(blue));

    typeText(controls().typedSizeBox, L"150");
    clickButton(controls().confirmButton);
    ASSERT_TRUE(waitUntil([&] { return windowText(controls().sizeLabel) == L"当前图片大小：150"; }));
    ASSERT_TRUE(copyPicture(10, 10, 0xFF0000));  // something else there first
    bringToFront();
    pressWithControl('C');
    SIZE copied{};
    EXPECT_TRUE(waitUntil([&] {
        copied = copiedPictureSize();
        return copied.cx == 150 && copied.cy == 150;
    })) << copied.cx << " x " << copied.cy;
}

}  // namespace
