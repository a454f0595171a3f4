/*
 * Checks that the hint label's text is drawn whole on the screen. It finds the label by its exact
 * text and measures the line height of the default GUI font. It then waits until the first line
 * shows ink and judges one capture of the label: its size, ink in each of three lines, none below
 * them, and a last column of plain button face.
 */
#include "hint_label.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "screenshot.h"
#include "window_input.h"

namespace {

constexpr wchar_t hintText[] = L"可以直接拖入图片调整大小。\r\n最大到尺寸到420";
constexpr std::uint32_t hintColour = 0xFF5080;  // RGB(255, 80, 128)
constexpr int labelWidth = 112;
constexpr int labelHeight = 40;

// The distance from one line of the default GUI font to the next, as
// DrawText wraps it.
int guiFontLineHeight() {
    // The stock font goes into a screen DC only so its metrics can be read, and the previous
    // object is put back before the DC is released.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    const bool measured = ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    // Zero stands for failure, and showsTheWholeHint rejects any height of zero or less.
    return measured ? static_cast<int>(metrics.tmHeight) : 0;
}

// Whether any pixel in the rows from top up to bottom (exclusive) has the
// colour.
bool rowsHold(const Raster& pixels, int top, int bottom, std::uint32_t colour) {
    // The rows are clamped to the raster. With 40 rows and a line height of 13, rows 39 up to 52
    // test only row 39, and a range whose top is not below its bottom gives false.
    for (int y = std::max(top, 0); y < std::min(bottom, pixels.height()); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y) == colour) return true;
        }
    }
    return false;
}

// Every pixel of column x, from top to bottom, must equal the colour, so x has to lie inside the
// raster.
bool columnIsAll(const Raster& pixels, int x, std::uint32_t colour) {
    for (int y = 0; y < pixels.height(); ++y) {
        if (pixels.pixel(x, y) != colour) return false;
    }
    return true;
}

}  // namespace

testing::AssertionResult showsTheWholeHint(HWND main) {
    // A null class matches a child of any class whose text equals hintText exactly, line break
    // included.
    HWND hint = ::FindWindowExW(main, nullptr, nullptr, hintText);
    if (hint == nullptr) return testing::AssertionFailure() << "no hint label";
    const int lineHeight = guiFontLineHeight();
    // Three lines must fit in the label: a height of 13 gives 39, which passes, and 14 gives 42,
    // which fails before any capture.
    if (lineHeight <= 0 || 3 * lineHeight > labelHeight) {
        return testing::AssertionFailure() << "lines " << lineHeight << " pixels apart";
    }
    std::optional<Raster> pixels;
    // Ink in the first line shows that the label has been painted. The wait's own result is
    // ignored, so after a timeout the last capture is judged by the checks below.
    waitUntil([&] {
        pixels = screenPixelsOf(hint);
        return pixels && rowsHold(*pixels, 0, lineHeight, hintColour);
    });
    if (!pixels) return testing::AssertionFailure() << "the screen cannot be read";
    if (pixels->width() != labelWidth || pixels->height() != labelHeight) {
        return testing::AssertionFailure() << "a label of " << pixels->width() << " x " << pixels->height();
    }
    for (int line = 0; line < 3; ++line) {
        if (!rowsHold(*pixels, line * lineHeight, (line + 1) * lineHeight, hintColour)) {
            return testing::AssertionFailure() << "no ink in line " << line;
        }
    }
    // Everything from the fourth line's top to the label's bottom must be free of the hint colour.
    if (rowsHold(*pixels, 3 * lineHeight, pixels->height(), hintColour)) {
        return testing::AssertionFailure() << "ink below the third line";
    }
    // The right-hand column must be the button-face system colour throughout. Any other pixel
    // there means the text runs into the edge.
    if (!columnIsAll(*pixels, pixels->width() - 1, pixelFromColour(::GetSysColor(COLOR_BTNFACE)))) {
        return testing::AssertionFailure() << "ink in the last column: the text is cut at the right edge";
    }
    return testing::AssertionSuccess();
}
