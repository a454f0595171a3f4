// The window as a user sees it: its Chinese texts in place, the hint under
// the slider whole in its label, and the green preview painted. With SQUAREPIC_SCREENSHOT naming a file, a screenshot of
// it goes there for a person to look at.

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "screenshot.h"
#include "window_input.h"
#include "window_test.h"

namespace {

using WindowLook = WindowTest;

// The width of the image in the program file's icon that Windows picks for
// a size x size icon; 0 when there is none.
int iconImageWidthFor(HMODULE program, int size) {
    HRSRC group = ::FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    if (group == nullptr) return 0;
    auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(program, group)));
    const int id = ::LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = ::FindResourceW(program, MAKEINTRESOURCEW(id), RT_ICON);
    if (image == nullptr || ::SizeofResource(program, image) < sizeof(BITMAPINFOHEADER)) return 0;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(program, image)));
    return header->biWidth;
}

// The caption's small icon and the large one each have an image drawn at
// their size, so Windows scales neither.
TEST(ProgramFile, HoldsItsIconDrawnAtTheSmallAndTheLargeSize) {
    HMODULE program = ::LoadLibraryExW(programPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    for (const int size : {::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CXICON), 16, 32, 48}) {
        EXPECT_EQ(iconImageWidthFor(program, size), size);
    }
    ::FreeLibrary(program);
}

// A text of the program file's version resource, in its US English
// Unicode block; empty when there is none.
std::wstring versionText(const std::vector<BYTE>& resource, const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* text = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(resource.data(), key.c_str(), &text, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(text), length - 1);
}

// Explorer shows the product, its description, version and copyright in
// the file's properties.
TEST(ProgramFile, CarriesItsVersionResource) {
    const std::wstring path = programPath();
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> resource(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, resource.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(::VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    const std::wstring version = versionText(resource, L"FileVersion");
    EXPECT_EQ(version, std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                           std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                           std::to_wstring(HIWORD(fixed->dwFileVersionLS)));
    EXPECT_EQ(versionText(resource, L"ProductName"), L"SquarePic");
    EXPECT_EQ(versionText(resource, L"ProductVersion"), version);
    EXPECT_NE(versionText(resource, L"FileDescription").find(L"square"), std::wstring::npos);
    EXPECT_EQ(versionText(resource, L"LegalCopyright").rfind(L"Copyright", 0), 0u);
}

constexpr wchar_t hintText[] = L"可以直接拖入图片调整大小。\r\n最大到尺寸到420";
constexpr std::uint32_t hintColour = 0xFF5080;  // RGB(255, 80, 128)

// The distance from one line of the default GUI font to the next, as
// DrawText wraps it.
int guiFontLineHeight() {
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    const bool measured = ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return measured ? static_cast<int>(metrics.tmHeight) : 0;
}

// Whether any pixel in the rows from top up to bottom (exclusive) has the
// colour.
bool rowsHold(const Raster& pixels, int top, int bottom, std::uint32_t colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, pixels.height()); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y) == colour) return true;
        }
    }
    return false;
}

bool columnIsAll(const Raster& pixels, int x, std::uint32_t colour) {
    for (int y = 0; y < pixels.height(); ++y) {
        if (pixels.pixel(x, y) != colour) return false;
    }
    return true;
}

// The hint reads whole: three lines, one line height apart, all inside the
// label's 40 pixels, each showing ink of the label's colour, nothing below
// them, and nothing cut off at the label's right edge.
TEST_F(WindowLook, ShowsTheWholeHintInThreeLinesInsideItsLabel) {
    HWND hint = ::FindWindowExW(program.main(), nullptr, nullptr, hintText);
    ASSERT_NE(hint, nullptr);
    const int lineHeight = guiFontLineHeight();
    ASSERT_GT(lineHeight, 0);
    EXPECT_LE(3 * lineHeight, 40);
    std::optional<Raster> pixels;
    EXPECT_TRUE(waitUntil([&] {
        pixels = screenPixelsOf(hint);
        return pixels && rowsHold(*pixels, 0, lineHeight, hintColour);
    }));
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width(), 112);
    ASSERT_EQ(pixels->height(), 40);
    for (int line = 1; line < 3; ++line) {
        EXPECT_TRUE(rowsHold(*pixels, line * lineHeight, (line + 1) * lineHeight, hintColour)) << "line " << line;
    }
    EXPECT_FALSE(rowsHold(*pixels, 3 * lineHeight, pixels->height(), hintColour));
    EXPECT_TRUE(columnIsAll(*pixels, pixels->width() - 1, pixelFromColour(::GetSysColor(COLOR_BTNFACE))));
}

TEST_F(WindowLook, ShowsItsTextsAndTheGreenPreview) {
    const wchar_t* const texts[] = {
        L"宽度：", L"自定义大小：", L"确定", L"保存", L"当前图片大小：0", L"可以直接拖入图片调整大小。\r\n最大到尺寸到420",
        L"自定义保存图片大小", L"图片尺寸：", L"大小木有限制自己定吧...", L"Qelmora： Tavix",
    };
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_TRUE(showsText(program.main(), texts[i])) << "text " << i;
    for (const POINT point : {POINT{0, 0}, POINT{417, 417}, POINT{previewMiddle, previewMiddle}}) {
        EXPECT_TRUE(waitUntil([&] { return screenColourAt(controls().preview, point.x, point.y) == previewGreen; }))
            << point.x << ", " << point.y;
    }
    if (const wchar_t* path = ::_wgetenv(L"SQUAREPIC_SCREENSHOT")) {
        EXPECT_TRUE(saveScreenshot(program.main(), path));
    }
}

}  // namespace
