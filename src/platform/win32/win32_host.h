/*
 * Implements the core's Host interface on Win32 by passing each call on to the main-window,
 * preview, dialog, clipboard and drop-target functions. The class keeps only the window handle,
 * the registered drop target, the pointer saved while busy and the paste source. createMainWindow
 * must run before the window queries and the message loop. When the loop ends it clears the
 * handle; destroyMainWindow does the same and also revokes the drop target.
 */
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/host.h"
#include "platform/win32/clipboard_paste.h"

class OleDropTarget;

// The Win32 desktop under the core, with the wide calls throughout. Made
// on the user-interface thread; repaintControl and the two display queries
// may be called on any thread.
class Win32Host : public Host {
public:
    explicit Win32Host(HINSTANCE instance) : instance_(instance) {}
    ~Win32Host() override;

    bool initialiseDragDrop() override;
    void uninitialiseDragDrop() override;
    std::string workingFolder() override;

    bool createMainWindow() override;
    bool mainWindowExists() override;
    WindowHandle mainWindowHandle() override;
    void showMainWindowCentred() override;
    void runMessageLoop() override;

    void setControlText(std::string_view control, const Text& text) override;
    Text editBoxText(std::string_view control) override;
    void placeSliderThumb(std::string_view control, std::int32_t position) override;
    void repaintControl(std::string_view control) override;

    std::optional<std::string> showSaveDialog(const SaveDialogRequest& request) override;
    void showMessageBox(const Text& text, const Text& caption) override;
    void showFatalBox(const Text& boxText) override;

    bool registerDropTarget(WindowHandle window) override;
    void revokeDropTarget(WindowHandle window) override;

    void showBusyPointer(bool busy) override;
    bool copyPictureToClipboard(ByteView bitmapFile) override;

    int displayBitsPerPixel() override;
    std::uint32_t buttonFaceColour() override;

    void releaseComponents() override;

private:
    void destroyMainWindow();
    // True for a Ctrl+C or Ctrl+V without Alt or Shift, sent to the main window or a child other
    // than a size box; the loop then neither translates nor dispatches it.
    bool takeClipboardKey(const MSG& message);
    void paste();

    HINSTANCE instance_;
    // Null until createMainWindow succeeds, and again once the loop ends or destroyMainWindow
    // runs.
    HWND window_ = nullptr;
    OleDropTarget* dropTarget_ = nullptr;  // one reference, while registered
    // Holds the pointer that showBusyPointer(true) replaced until showBusyPointer(false) puts it
    // back.
    HCURSOR pointerBeforeBusy_ = nullptr;
    ClipboardPaste pasted_;
};
