#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The preview's fit menu, opened at a point of the screen for the owner
// window. The chosen item goes to the core once the menu is gone; nothing
// happens when the menu is left without a choice or cannot be made.
void showPreviewMenu(HWND owner, POINT screenPoint);
