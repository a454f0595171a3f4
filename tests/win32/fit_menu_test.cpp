// The preview's fit menu on the real window: a right click opens it, 裁剪
// crops a 4:3 picture to its square, the picture dragged with the left
// button moves the crop over it, and a save writes the square the preview
// shows.

#include "save_dialog.h"
#include "support/picture_reading.h"
#include "window_input.h"
#include "window_test.h"

namespace {

constexpr std::uint32_t red = 0xCC3322;
constexpr std::uint32_t blue = 0x2244DD;
constexpr int pictureWidth = 400;
constexpr int pictureHeight = 300;
// A column of the preview that a crop at the picture's left edge shows red
// and one at its right edge blue.
constexpr int telltaleColumn = 260;
constexpr int savedEdge = 418;  // the preview's side, so a saved pixel is a shown one

// The picture: red in its left half, blue in its right.
std::vector<std::uint8_t> halvesBitmap() {
    bmp_icon_files::BmpDescription description;
    description.width = pictureWidth;
    description.height = pictureHeight;
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) description.pixels.push_back(0xFF000000 | (x < 200 ? red : blue));
    }
    return bmp_icon_files::writeBmp(description);
}

// The program's open popup menu, once it appears; null after the time.
HWND waitForMenu(DWORD processId) {
    HWND found = nullptr;
    waitUntil([&] {
        found = ::FindWindowW(L"#32768", nullptr);
        DWORD owner = 0;
        if (found != nullptr) ::GetWindowThreadProcessId(found, &owner);
        return found != nullptr && owner == processId && ::IsWindowVisible(found);
    });
    return found;
}

// A key pressed in the open menu, through the menu's own message loop.
void postMenuKey(HWND menu, WPARAM key) {
    ::PostMessageW(menu, WM_KEYDOWN, key, 1);
    ::PostMessageW(menu, WM_KEYUP, key, 1 | 3u << 30);
}

class WindowFitMenu : public WindowTest {
protected:
    // Right click on the preview, then 裁剪, the second item, from the keys.
    void chooseCrop() const {
        const POINT point = previewPoint();
        ::PostMessageW(controls().preview, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(controls().preview),
                       MAKELPARAM(point.x, point.y));
        HWND menu = waitForMenu(program.processId());
        ASSERT_NE(menu, nullptr);
        postMenuKey(menu, VK_DOWN);
        postMenuKey(menu, VK_DOWN);
        postMenuKey(menu, VK_RETURN);
        ASSERT_TRUE(waitUntil([&] { return !::IsWindowVisible(menu); }));
    }

    // The left button drags the picture across the preview by dx pixels.
    void dragPicture(int dx) const {
        pressMouse(controls().preview, {previewMiddle, previewMiddle});
        moveMouse(controls().preview, {previewMiddle + dx / 2, previewMiddle});
        moveMouse(controls().preview, {previewMiddle + dx, previewMiddle});
        releaseMouse(controls().preview, {previewMiddle + dx, previewMiddle});
    }
};

TEST_F(WindowFitMenu, CropChosenFromTheMenuIsDraggedAndSavedAsShown) {
    dropOnPreview({folder.write(L"halves.bmp", halvesBitmap())});
    pressKey(controls().slider, VK_END);
    // Stretched, the whole picture fills the square.
    EXPECT_TRUE(previewShows(blue, telltaleColumn));
    EXPECT_TRUE(previewShows(red, 40));

    chooseCrop();
    dragPicture(pictureWidth);  // the crop goes to the picture's left edge
    EXPECT_TRUE(previewShows(red, telltaleColumn));
    dragPicture(-pictureWidth);  // and to its right edge
    EXPECT_TRUE(previewShows(blue, telltaleColumn));
    // The square is filled: no green at its edges.
    EXPECT_TRUE(previewShows(red, 1, 1));
    EXPECT_TRUE(previewShows(blue, 416, 416));

    typeText(controls().typedSizeBox, std::to_wstring(savedEdge));
    HWND dialog = openSaveDialog(controls().saveButton);
    ASSERT_NE(dialog, nullptr);
    chooseFile(dialog, folder.file(L"cropped.bmp"));
    ASSERT_TRUE(waitUntil([&] { return !folder.read(L"cropped.bmp").empty(); }));
    const std::vector<std::uint8_t> file = folder.read(L"cropped.bmp");
    ASSERT_EQ(picture_reading::field32(file.data(), 18), savedEdge);
    // Away from where the halves meet, each saved pixel of the middle row
    // is the one the preview shows.
    for (int x = 0; x < savedEdge; x += 11) {
        const bool nearTheMeeting = x > 125 && x < 155;
        if (nearTheMeeting) continue;
        SCOPED_TRACE(x);
        EXPECT_EQ(picture_reading::bitmapPixel(file.data(), x, previewMiddle), previewColour(x, previewMiddle));
    }
}

}  // namespace
