#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "imaging/raster.h"

// What the screen shows inside the window's rectangle, frame included;
// nothing when it cannot be read.
std::optional<Raster> screenPixelsOf(HWND window);

// What the screen shows inside the window's client area.
std::optional<Raster> clientPixelsOf(HWND window);

// Writes what the screen shows of the window, frame included, as a 24-bit
// bitmap file, for a person to look at; false when it cannot.
bool saveScreenshot(HWND window, const std::wstring& path);

// Saves a screenshot of the window into the file that SQUAREPIC_SCREENSHOT
// names, when it names one; false when it names one that cannot be written.
// With a name, the file is that one's sibling: window.bmp becomes
// window-NAME.bmp.
bool saveScreenshotWhereAsked(HWND window, std::wstring_view name = {});
