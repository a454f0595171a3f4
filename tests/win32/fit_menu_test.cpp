// The preview's fit menu on the real window: a right click opens it, 裁剪
// crops a 4:3 picture to its square, the picture dragged with the left
// button moves the crop over it, the wheel takes it closer and a double
// click back to its focus, 留白 on 模糊 pads it on its own blurred copy,
// and a save writes the square the preview shows. With SQUAREPIC_SCREENSHOT
// set, the fits are saved beside that screenshot for a person to look at.

#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "save_dialog.h"
#include "screenshot.h"
#include "support/picture_reading.h"
#include "window/preview_menu.h"
#include "window_input.h"
#include "window_test.h"

#include <commctrl.h>  // after windows.h, which the headers above bring

namespace {

constexpr std::uint32_t red = 0xCC3322;
constexpr std::uint32_t blue = 0x2244DD;
constexpr int pictureWidth = 400;
constexpr int pictureHeight = 300;
// A column of the preview that a crop at the picture's left edge shows red
// and one at its right edge blue.
constexpr int telltaleColumn = 260;
constexpr int savedEdge = 418;  // the preview's side, so a saved pixel is a shown one

// An opaque picture of pictureWidth x pictureHeight whose pixel at x, y
// has the colour (0xRRGGBB) that colourAt(x, y) gives.
template <typename ColourAt>
std::vector<std::uint8_t> bitmapOf(ColourAt colourAt) {
    bmp_icon_files::BmpDescription description;
    description.width = pictureWidth;
    description.height = pictureHeight;
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) description.pixels.push_back(0xFF000000 | colourAt(x, y));
    }
    return bmp_icon_files::writeBmp(description);
}

// The picture: red in its left half, blue in its right.
std::vector<std::uint8_t> halvesBitmap() {
    return bitmapOf([](int x, int) { return x < 200 ? red : blue; });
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

// How many presses of the down key reach the item in the open menu: the
// first press takes the first item, and the separators are passed over.
int downPressesTo(PreviewMenuItem item) {
    for (std::size_t i = 0; i < std::size(previewMenuEntries); ++i) {
        if (previewMenuEntries[i].item == item) return static_cast<int>(i) + 1;
    }
    return 0;
}

// A 4:3 landscape for the fits: a sky that lightens downwards with a sun
// on its right, over brown ground.
constexpr std::uint32_t sun = 0xFAC83C;
constexpr int sunX = 320;
constexpr int sunY = 60;

std::vector<std::uint8_t> landscapeBitmap() {
    return bitmapOf([](int x, int y) -> std::uint32_t {
        const int dx = x - sunX;
        const int dy = y - sunY;
        if (dx * dx + dy * dy <= 28 * 28) return sun;
        if (y < 180) {
            const auto skyRed = static_cast<std::uint32_t>(70 + y * 2 / 3);
            const auto skyGreen = static_cast<std::uint32_t>(130 + y / 2);
            const auto skyBlue = static_cast<std::uint32_t>(220 + y / 6);
            return skyRed << 16 | skyGreen << 8 | skyBlue;
        }
        return static_cast<std::uint32_t>(150 - (y - 180) / 3) << 16 | 110u << 8 | 60u;
    });
}

// A white picture with a black square of markSide pixels in its middle.
constexpr int markSide = 30;

std::vector<std::uint8_t> markedBitmap() {
    return bitmapOf([](int x, int y) -> std::uint32_t {
        const bool inMark =
            std::abs(2 * x + 1 - pictureWidth) < markSide && std::abs(2 * y + 1 - pictureHeight) < markSide;
        return inMark ? 0x000000 : 0xFFFFFF;
    });
}

// The dark columns of the preview's middle row: where they start and how
// many there are; no start when the preview cannot be read or shows none.
struct DarkRun {
    int first = -1;
    int width = 0;
};

DarkRun darkRunOf(HWND preview) {
    DarkRun run;
    const std::optional<Raster> shown = clientPixelsOf(preview);
    if (!shown || shown->height() <= previewMiddle) return run;
    const std::uint32_t* row = shown->row(previewMiddle);
    for (int x = 0; x < shown->width(); ++x) {
        const bool dark = (row[x] >> 16 & 0xFF) < 64 && (row[x] >> 8 & 0xFF) < 64 && (row[x] & 0xFF) < 64;
        if (!dark) continue;
        if (run.first < 0) run.first = x;
        ++run.width;
    }
    return run;
}

// What a search of the top-level windows looks for, and what it found.
struct TooltipSearch {
    HWND owner;
    HWND found;
};

// Stops the search at a tooltip window of the owner's.
BOOL CALLBACK stopAtOwnedTooltip(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TooltipSearch*>(parameter);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
    if (std::wstring_view(className) != TOOLTIPS_CLASSW || ::GetWindow(window, GW_OWNER) != search->owner) return TRUE;
    search->found = window;
    return FALSE;
}

// The program's tooltip window whose owner is the main window.
HWND tooltipOf(HWND mainWindow) {
    TooltipSearch search{mainWindow, nullptr};
    ::EnumWindows(stopAtOwnedTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text the tooltip holds for a window tool of the owner. The tooltip
// answers into buffers that must lie in its own process, which are lent
// for the call.
std::wstring tooltipText(HANDLE process, HWND tooltip, HWND owner, HWND tool) {
    struct Request {
        TTTOOLINFOW info;
        wchar_t text[256];
    };
    auto* remote = static_cast<Request*>(
        ::VirtualAllocEx(process, nullptr, sizeof(Request), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr) return {};
    Request request{};
    request.info.cbSize = sizeof request.info;
    request.info.uFlags = TTF_IDISHWND;
    request.info.hwnd = owner;
    request.info.uId = reinterpret_cast<UINT_PTR>(tool);
    request.info.lpszText = remote->text;
    std::wstring text;
    if (::WriteProcessMemory(process, remote, &request, sizeof request, nullptr)) {
        ::SendMessageW(tooltip, TTM_GETTEXTW, std::size(request.text), reinterpret_cast<LPARAM>(&remote->info));
        if (::ReadProcessMemory(process, remote, &request, sizeof request, nullptr)) {
            request.text[std::size(request.text) - 1] = L'\0';
            text = request.text;
        }
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

class WindowFitMenu : public WindowTest {
protected:
    // Right click on the preview, then the item, from the keys; with a
    // screenshot name, the open menu is saved as the user sees it.
    void choose(PreviewMenuItem item, std::wstring_view screenshot = {}) const {
        const POINT point = previewPoint();
        ::PostMessageW(controls().preview, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(controls().preview),
                       MAKELPARAM(point.x, point.y));
        HWND menu = waitForMenu(program.processId());
        ASSERT_NE(menu, nullptr);
        for (int press = downPressesTo(item); press > 0; --press) postMenuKey(menu, VK_DOWN);
        if (!screenshot.empty()) {
            ::Sleep(500);  // the highlight is painted
            EXPECT_TRUE(saveScreenshotWhereAsked(program.main(), screenshot));
        }
        postMenuKey(menu, VK_RETURN);
        ASSERT_TRUE(waitUntil([&] { return !::IsWindowVisible(menu); }));
    }

    void chooseCrop() const { choose(PreviewMenuItem::Crop); }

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
    // is the one the preview shows, once the preview is painted again where
    // the dialog was.
    for (int x = 0; x < savedEdge; x += 11) {
        const bool nearTheMeeting = x > 125 && x < 155;
        if (nearTheMeeting) continue;
        const std::uint32_t saved = picture_reading::bitmapPixel(file.data(), x, previewMiddle);
        EXPECT_TRUE(previewShows(saved, x, previewMiddle))
            << x << ": saved " << saved << ", shown " << previewColour(x, previewMiddle);
    }
}

TEST_F(WindowFitMenu, TheWheelTakesTheCropCloserAndADoubleClickReturnsItToItsFocus) {
    dropOnPreview({folder.write(L"marked.bmp", markedBitmap())});
    pressKey(controls().slider, VK_END);
    chooseCrop();
    // The whole height is cropped: the mark shows at 418 / 300 of its size.
    DarkRun atFocus;
    ASSERT_TRUE(waitUntil([&] {
        atFocus = darkRunOf(controls().preview);
        return atFocus.width >= 40 && atFocus.width <= 44;
    })) << atFocus.width;

    // Three notches forward take a square of 0.9^3 the side.
    const POINT middle = previewPoint();
    ::SendMessageW(controls().preview, WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * WHEEL_DELTA), MAKELPARAM(middle.x, middle.y));
    DarkRun closer;
    EXPECT_TRUE(waitUntil([&] {
        closer = darkRunOf(controls().preview);
        return closer.width >= 55 && closer.width <= 60;
    })) << closer.width;

    dragPicture(pictureWidth);  // to the picture's left edge: the mark moves right
    EXPECT_TRUE(waitUntil([&] { return darkRunOf(controls().preview).first > closer.first + 100; }));

    ::SendMessageW(controls().preview, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(previewMiddle, previewMiddle));
    DarkRun returned;
    EXPECT_TRUE(waitUntil([&] {
        returned = darkRunOf(controls().preview);
        return returned.first == closer.first && returned.width == closer.width;
    })) << returned.first << " " << returned.width;
}

TEST_F(WindowFitMenu, EachFitShowsAsChosenAndAPadOnTheBlurredGroundFillsItsBandsFromThePicture) {
    dropOnPreview({folder.write(L"landscape.bmp", landscapeBitmap())});
    pressKey(controls().slider, VK_END);
    // Stretched, the sky fills the top of the square.
    EXPECT_TRUE(waitUntil([&] { return (previewColour(previewMiddle, 10) & 0xFF) > 200; }));
    EXPECT_TRUE(saveScreenshotWhereAsked(program.main(), L"stretch"));

    chooseCrop();
    dragPicture(-pictureWidth);  // to the picture's right edge, where the sun is
    const int shownSunX = (sunX - (pictureWidth - pictureHeight)) * 418 / pictureHeight;
    EXPECT_TRUE(previewShows(sun, shownSunX, sunY * 418 / pictureHeight));
    EXPECT_TRUE(saveScreenshotWhereAsked(program.main(), L"crop"));

    choose(PreviewMenuItem::Pad);
    choose(PreviewMenuItem::Blur, L"menu");
    // The picture sits in the middle at its full width, and the bands above
    // and below it show the sky and the ground of its blurred copy.
    const int bandHeight = (418 - pictureHeight * 418 / pictureWidth) / 2;
    EXPECT_TRUE(waitUntil([&] {
        const std::uint32_t above = previewColour(previewMiddle, bandHeight / 2);
        const std::uint32_t below = previewColour(previewMiddle, 417 - bandHeight / 2);
        return above != previewGreen && above != 0xFFFFFF && (above & 0xFF) > (above >> 16) &&
               (below >> 16) > (below & 0xFF) + 40;
    }));
    EXPECT_TRUE(saveScreenshotWhereAsked(program.main(), L"pad-blur"));
}

TEST_F(WindowFitMenu, ThePreviewsTooltipNamesItsMenu) {
    HWND tooltip = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tooltip = tooltipOf(program.main())) != nullptr; }));
    EXPECT_EQ(tooltipText(program.process(), tooltip, program.main(), controls().preview),
              L"右键：拉伸、裁剪或留白");
}

}  // namespace
