#pragma once

#include <windows.h>

#include "app/byte_view.h"

// Puts a picture on the clipboard as CF_DIB, the device-independent bitmap
// every Windows program pastes: the bitmap file image without its 14-byte
// file header. False when the image is no bitmap file or the clipboard
// refuses; the clipboard then holds what it held.
bool putBitmapOnClipboard(HWND owner, ByteView bitmapFile);
