/*
 * Helpers that drive another process's window from a test: polling waits, reading window texts,
 * sending keys, characters and clipboard pastes, clicking buttons and dialog buttons, finding that
 * process's dialogs, reading screen pixels, and mouse presses. Most input goes through
 * SendMessageW, so it is handled before the call returns; clicks are posted so a modal dialog they
 * open cannot block the test thread. Dialog searches enumerate top-level windows and keep the
 * first that matches. Thumb rectangles are read through memory allocated inside the slider's
 * process, and mouse helpers move the real pointer before each message.
 */
#include "window_input.h"

#include <commctrl.h>

#include <vector>

namespace {

// The period in milliseconds between two checks of a waitUntil condition.
constexpr DWORD pollInterval = 50;

// Window enumeration calls back with the Windows calling convention, which
// a lambda does not have on 32-bit Windows.
BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
    // LPARAM carries the address of descendantsOf's vector; returning TRUE keeps the enumeration
    // going.
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Every window inside a parent, at any depth.
std::vector<HWND> descendantsOf(HWND parent) {
    // EnumChildWindows also visits children of children, so controls inside a group box are found
    // as well.
    std::vector<HWND> found;
    ::EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// An empty caption matches any visible dialog of the process.
bool isDialogOf(HWND window, DWORD processId, std::wstring_view caption) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    return owner == processId && isVisibleDialog(window) && (caption.empty() || windowText(window) == caption);
}

// Carries the inputs and the result through EnumWindows' LPARAM; found stays null when no window
// matched.
struct DialogSearch {
    DWORD processId;
    std::wstring_view caption;
    HWND found;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<DialogSearch*>(data);
    if (!isDialogOf(window, search->processId, search->caption)) return TRUE;
    search->found = window;
    // FALSE stops EnumWindows, so the first matching window in enumeration order is kept.
    return FALSE;
}

HWND findDialog(DWORD processId, std::wstring_view caption) {
    DialogSearch search{processId, caption, nullptr};
    ::EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Puts the text on the clipboard as Unicode text; false when it cannot.
bool putOnClipboard(std::wstring_view text) {
    // Room for the terminating null as well: three characters take (3 + 1) * 2 = 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    auto* characters = static_cast<wchar_t*>(::GlobalLock(memory));
    text.copy(characters, text.size());
    characters[text.size()] = L'\0';
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(nullptr)) {
        ::GlobalFree(memory);
        return false;
    }
    ::EmptyClipboard();
    const bool placed = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!placed) ::GlobalFree(memory);  // the clipboard owns it only once placed
    ::CloseClipboard();
    return placed;
}

}  // namespace

// Returns true as soon as the condition holds. Past the deadline the condition gets one more
// check, so a change during the last sleep still counts.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= end) return condition();
        ::Sleep(pollInterval);
    }
    return true;
}

std::wstring windowText(HWND window) {
    // The length may be more than WM_GETTEXT then copies, so the buffer gets one extra slot for
    // the null and the text is cut to what was read.
    const auto length = static_cast<std::size_t>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto read = static_cast<std::size_t>(
        ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    // With a reported length of 10 and 8 characters read, the result keeps 8.
    text.resize(std::min(read, length));
    return text;
}

void pressKey(HWND control, WPARAM key) {
    // The scan code goes into bits 16 to 23 of lParam, and the repeat count of 1 into the low
    // word.
    const UINT scanCode = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | static_cast<LPARAM>(scanCode) << 16;
    // Bit 30 says the key was down before and bit 31 says it is being released, as a WM_KEYUP
    // carries them.
    const LPARAM up = down | static_cast<LPARAM>(1) << 30 | static_cast<LPARAM>(1) << 31;
    ::SendMessageW(control, WM_KEYDOWN, key, down);
    ::SendMessageW(control, WM_KEYUP, key, up);
}

void typeText(HWND editBox, std::wstring_view text) {
    // Each UTF-16 unit is its own WM_CHAR with a repeat count of 1, so a character beyond the
    // basic plane arrives as two surrogates.
    for (wchar_t character : text) ::SendMessageW(editBox, WM_CHAR, character, 1);
}

void pasteText(HWND editBox, std::wstring_view text) {
    // When the clipboard cannot be set, the box is left untouched; otherwise EM_SETSEL 0, -1
    // selects everything so the paste replaces the whole content.
    if (!putOnClipboard(text)) return;
    ::SendMessageW(editBox, EM_SETSEL, 0, -1);
    ::SendMessageW(editBox, WM_PASTE, 0, 0);
}

// Posted, so a click that opens a modal dialog returns at once and the test can go on to wait for
// that dialog.
void clickButton(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// #32770 is the class of standard dialog boxes; longer class names are cut at 15 characters and
// cannot match.
bool isVisibleDialog(HWND window) {
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    return ::IsWindowVisible(window) && std::wstring_view(className) == L"#32770";
}

// Null when no matching dialog appears within the time.
HWND waitForDialog(DWORD processId, std::wstring_view caption, DWORD milliseconds) {
    HWND dialog = nullptr;
    waitUntil([&] { return (dialog = findDialog(processId, caption)) != nullptr; }, milliseconds);
    return dialog;
}

// Searches every descendant of the window, not the window itself, for an exact text match.
bool showsText(HWND window, std::wstring_view text) {
    for (HWND inside : descendantsOf(window)) {
        if (windowText(inside) == text) return true;
    }
    return false;
}

void pressDialogButton(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Reads what the screen shows, so a window covering the point changes the result. The COLORREF's
// red, green and blue are repacked as 0x00RRGGBB: a pixel of red 0xCC, green 0x33, blue 0x22 gives
// 0xCC3322.
std::uint32_t screenColourAt(HWND window, int x, int y) {
    POINT point{x, y};
    ::ClientToScreen(window, &point);
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, point.x, point.y);
    ::ReleaseDC(nullptr, screen);
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

int thumbPosition(HWND slider) { return static_cast<int>(::SendMessageW(slider, TBM_GETPOS, 0, 0)); }

// TBM_GETTHUMBRECT writes to an address in the slider's process, so the RECT is allocated there
// and read back; the rectangle stays all zero when the allocation fails.
RECT thumbRect(HANDLE process, HWND slider) {
    RECT rect{};
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return rect;
    ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(remote));
    ::ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return rect;
}

namespace {

// The pointer itself goes where the messages say the mouse is: a control
// that holds the capture may also hear of the real pointer (Wine reports
// its moves to the capturing window), and it must not be elsewhere.
void placePointer(HWND control, POINT point) {
    ::ClientToScreen(control, &point);
    ::SetCursorPos(point.x, point.y);
}

}  // namespace

// The point stays in client coordinates for the message; only placePointer's copy is turned into
// screen coordinates.
void pressMouse(HWND control, POINT point) {
    placePointer(control, point);
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

// MK_LBUTTON marks the move as a drag with the button held.
void moveMouse(HWND control, POINT point) {
    placePointer(control, point);
    ::SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

// wParam 0: no button is held any more once it is released.
void releaseMouse(HWND control, POINT point) {
    placePointer(control, point);
    ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}
