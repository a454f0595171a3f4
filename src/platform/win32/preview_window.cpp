#include "platform/win32/preview_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <optional>

#include "imaging/raster.h"
#include "platform/win32/preview_menu_popup.h"
#include "platform/win32/wide_text.h"
#include "window/controls.h"
#include "window/picture_box.h"
#include "window/preview_menu.h"

namespace {

// The pointer's place at the last step of a drag of the left button.
POINT dragFrom{};
// Wheel turns finer than a notch, summed until they make one.
int wheelRemainder = 0;

// The preview paints itself into a raster in the core; here it is only
// copied to the screen. The raster's 0x00RRGGBB pixels are the layout of a
// 32-bit device-independent bitmap.
void paintPreview(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    RECT client;
    ::GetClientRect(window, &client);
    if (std::optional<Raster> raster = Raster::create(client.right, client.bottom)) {
        previewPictureBox().paint(*raster);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = raster->width();
        info.bmiHeader.biHeight = -raster->height();  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(raster->width()), static_cast<DWORD>(raster->height()), 0, 0,
                            0, static_cast<UINT>(raster->height()), raster->row(0), &info, DIB_RGB_COLORS);
    }
    ::EndPaint(window, &paint);
}

POINT pointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The preview takes the focus, so that the menu key reaches it, and the
// mouse, so that the drag goes on outside it.
void startDrag(HWND window, LPARAM lParam) {
    ::SetFocus(window);
    ::SetCapture(window);
    dragFrom = pointOf(lParam);
}

// The picture moves only while the left button is held: a move without it
// (the pointer set elsewhere, or a release the window never saw) drags
// nothing.
void continueDrag(HWND window, WPARAM wParam, LPARAM lParam) {
    if (::GetCapture() != window || (wParam & MK_LBUTTON) == 0) return;
    const POINT at = pointOf(lParam);
    const int dx = at.x - dragFrom.x;
    const int dy = at.y - dragFrom.y;
    dragFrom = at;
    if (dx != 0 || dy != 0) raisePreviewDragged(dx, dy);
}

void turnWheel(WPARAM wParam) {
    wheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = wheelRemainder / WHEEL_DELTA;
    wheelRemainder -= notches * WHEEL_DELTA;
    if (notches != 0) raisePreviewWheel(notches);
}

POINT middleOnScreen(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ::ClientToScreen(window, &middle);
    return middle;
}

// The mouse gives the menu its point; the keyboard gives none (-1, -1).
void openMenu(HWND window, LPARAM lParam) {
    if (lParam == -1) {
        showPreviewMenuOverPreview(window);
        return;
    }
    showPreviewMenu(::GetAncestor(window, GA_ROOT), pointOf(lParam));
}

}  // namespace

LRESULT CALLBACK previewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paintPreview(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: startDrag(window, lParam); return 0;
    case WM_MOUSEMOVE: continueDrag(window, wParam, lParam); return 0;
    case WM_LBUTTONUP:
        if (::GetCapture() == window) ::ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK: raisePreviewDoubleClicked(); return 0;
    case WM_MOUSEWHEEL: turnWheel(wParam); return 0;
    case WM_CONTEXTMENU: openMenu(window, lParam); return 0;
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

void showPreviewMenuOverPreview(HWND preview) {
    showPreviewMenu(::GetAncestor(preview, GA_ROOT), middleOnScreen(preview));
}

bool addPreviewTooltip(HWND mainWindow, HWND preview) {
    HWND tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mainWindow, nullptr,
                                     reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(mainWindow, GWLP_HINSTANCE)),
                                     nullptr);
    if (tooltip == nullptr) return false;
    std::wstring text = wideFromGbk(previewTooltip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = mainWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(preview);
    tool.lpszText = text.data();
    return ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

void aimWheelAtPreview(MSG& message, HWND preview) {
    if (message.message != WM_MOUSEWHEEL || preview == nullptr) return;
    if (::WindowFromPoint(pointOf(message.lParam)) == preview) message.hwnd = preview;
}
