#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The preview 图片框1 on Win32: it copies the core's painting to the
// screen, opens the fit menu (right button, menu key, Shift+F10), drags
// the picture under a crop with the left button, takes the crop closer or
// wider with the wheel and back to its focus with a double click. Its
// class wants double clicks (CS_DBLCLKS).
LRESULT CALLBACK previewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The fit menu for a request from the keyboard anywhere in the window:
// opened over the preview's middle.
void showPreviewMenuOverPreview(HWND preview);

// Gives the preview its tooltip, which names the menu; false when the
// tooltip cannot be made. It goes with the main window.
bool addPreviewTooltip(HWND mainWindow, HWND preview);

// A wheel turned over the preview goes to the preview, wherever the focus
// is; other messages are left as they are.
void aimWheelAtPreview(MSG& message, HWND preview);
