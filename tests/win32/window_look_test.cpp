// The window as a user sees it: its Chinese texts in place, the hint under
// the slider whole in its label, and the green preview painted. With SQUAREPIC_SCREENSHOT naming a file, a screenshot of
// it goes there for a person to look at.

#include <iterator>
#include <string>
#include <vector>

#include "hint_label.h"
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

TEST_F(WindowLook, ShowsTheWholeHintInThreeLinesInsideItsLabel) { EXPECT_TRUE(showsTheWholeHint(program.main())); }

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
    EXPECT_TRUE(saveScreenshotWhereAsked(program.main()));
}

}  // namespace
