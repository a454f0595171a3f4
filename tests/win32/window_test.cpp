/*
 * Fixture helpers for the window tests. SetUp brings up OLE and checks that the folder, the
 * program and every control it relies on exist. The preview helpers turn preview client points
 * into screen colours and poll until a repaint shows what is expected, and the dialog and status
 * helpers wait the same way on the running program.
 */
#include "window_test.h"

#include <ole2.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "window_input.h"

void WindowTest::SetUp() {
    // dropOnPreview's drags use OLE; the result is kept so TearDown only undoes an initialisation
    // that succeeded.
    oleReady_ = SUCCEEDED(::OleInitialize(nullptr));
    ASSERT_TRUE(oleReady_);
    ASSERT_TRUE(folder.valid());
    ASSERT_TRUE(program.started());
    const WindowControls& c = controls();
    // Checked once here so each test can use any of these handles without its own null check.
    for (HWND control : {c.slider, c.typedSizeBox, c.confirmButton, c.saveButton, c.customSizeBox,
                         c.customSaveButton, c.sizeLabel, c.statusLabel, c.preview}) {
        ASSERT_NE(control, nullptr);
    }
}

void WindowTest::TearDown() {
    if (oleReady_) ::OleUninitialize();
}

POINT WindowTest::previewPoint() const {
    POINT point{previewMiddle, previewMiddle};
    ::ClientToScreen(controls().preview, &point);
    return point;
}

DWORD WindowTest::dropOnPreview(const std::vector<std::wstring>& paths, HeldKeys keys) const {
    return dragFiles(previewPoint(), paths, keys);
}

std::uint32_t WindowTest::previewColour(int x, int y) const { return screenColourAt(controls().preview, x, y); }

bool WindowTest::previewShows(std::uint32_t colour, int x, int y) const {
    return waitUntil([&] { return previewColour(x, y) == colour; });
}

bool WindowTest::previewShowsPictureOf(int width, int height) const {
    // For a picture 100 wide, left is 159: the inside points sit at x 161 and 256, the outside
    // ones at 151 and 266.
    const int left = previewMiddle - width / 2;
    const int top = previewMiddle - height / 2;
    const POINT inside[] = {{left + 2, previewMiddle}, {left + width - 3, previewMiddle},
                            {previewMiddle, top + 2}, {previewMiddle, top + height - 3}};
    const POINT outside[] = {{left - 8, previewMiddle}, {left + width + 7, previewMiddle},
                             {previewMiddle, top - 8}, {previewMiddle, top + height + 7}};
    // Inside and outside are checked in one poll, so both must hold on the same repaint.
    return waitUntil([&] {
        return std::all_of(std::begin(inside), std::end(inside),
                           [&](POINT p) { return previewColour(p.x, p.y) != previewGreen; }) &&
               std::all_of(std::begin(outside), std::end(outside),
                           [&](POINT p) { return previewColour(p.x, p.y) == previewGreen; });
    });
}

HWND WindowTest::openSaveDialog(HWND button) const {
    clickButton(button);
    // With no caption given, any visible dialog of the program's process counts.
    return waitForDialog(program.processId());
}

bool WindowTest::statusReads(const std::wstring& text) const {
    return waitUntil([&] { return windowText(controls().statusLabel) == text; });
}

std::wstring heifFixture(const std::wstring& name) {
    // Empty when the variable is not set, so a caller can tell that there are no fixtures.
    const wchar_t* folder = ::_wgetenv(L"SQUAREPIC_HEIF_FIXTURES");
    return folder == nullptr ? std::wstring() : std::wstring(folder) + L"\\" + name;
}
