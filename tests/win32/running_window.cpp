/*
 * Starts squarepic.exe as a child process and finds its main window. The constructor creates the
 * process, waits up to startTime for a visible window of that process, and only then collects the
 * control handles. The destructor uses waitForExit to leave an ended program alone. It asks a
 * running one to close, and terminates it if it is still running after closeTime.
 */
#include "running_window.h"

#include <commctrl.h>

#include "window_input.h"

const wchar_t mainWindowName[] = L"修改图片大小";

namespace {

// A window normally shows within a second; under qemu's emulation of a
// 32-bit machine a first start takes minutes.
constexpr DWORD startTime = 300000;
// Used twice on shutdown: as the wait after WM_CLOSE, and as the wait after TerminateProcess.
constexpr DWORD closeTime = 10000;

}  // namespace

std::wstring programPath() {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    // A truncated path makes the call return the full buffer size, so the buffer doubles, 260 then
    // 520, until the length is smaller.
    while ((length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size()) {
        path.resize(path.size() * 2);
    }
    std::wstring folder(path.data(), length);
    // The trailing backslash is kept. If there is no backslash, npos + 1 wraps to 0 and only the
    // file name remains.
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + L"squarepic.exe";
}

namespace {

HWND mainWindowOf(DWORD processId) {
    // Only the first window with this class and caption is looked at. A match owned by another
    // process, or a hidden one, yields nullptr, and the caller's wait keeps polling.
    HWND window = ::FindWindowW(mainWindowName, mainWindowName);
    DWORD owner = 0;
    if (window != nullptr) ::GetWindowThreadProcessId(window, &owner);
    return owner == processId && ::IsWindowVisible(window) ? window : nullptr;
}

// The first child of parent of the class (any when null) whose text is
// text (any when null) and that is not excluded.
HWND childWindow(HWND parent, const wchar_t* className, const wchar_t* text, HWND excluded = nullptr) {
    HWND child = nullptr;
    // Each search resumes after the previous match, so the excluded window is skipped and the next
    // match is returned.
    while ((child = ::FindWindowExW(parent, child, className, text)) != nullptr) {
        if (child != excluded) return child;
    }
    return nullptr;
}

WindowControls controlsOf(HWND main) {
    WindowControls controls;
    // The size group is the button-class child with empty text. Controls inside each group are
    // searched within it, so the two save buttons are told apart by their group.
    HWND sizeGroup = childWindow(main, WC_BUTTONW, L"");
    HWND customGroup = childWindow(main, WC_BUTTONW, L"自定义保存图片大小");
    controls.slider = childWindow(sizeGroup, TRACKBAR_CLASSW, nullptr);
    controls.typedSizeBox = childWindow(sizeGroup, WC_EDITW, nullptr);
    controls.confirmButton = childWindow(sizeGroup, WC_BUTTONW, L"确定");
    controls.saveButton = childWindow(sizeGroup, WC_BUTTONW, L"保存");
    // The size label is matched by its starting text, so this lookup only works before any size
    // change. That is why it runs right after the window appears.
    controls.sizeLabel = childWindow(sizeGroup, nullptr, L"当前图片大小：0");
    controls.customSizeBox = childWindow(customGroup, WC_EDITW, nullptr);
    controls.customSaveButton = childWindow(customGroup, WC_BUTTONW, L"保存");
    controls.statusLabel = childWindow(main, L"SquarePicLabel", L"");
    controls.preview = childWindow(main, L"SquarePicPreview", nullptr);
    return controls;
}

}  // namespace

RunningWindow::RunningWindow(const std::vector<std::wstring>& arguments, const std::wstring& workingFolder) {
    // Each argument is wrapped in quotes as it stands.
    std::wstring commandLine = L"\"" + programPath() + L"\"";
    for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const wchar_t* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();
    // CreateProcessW needs a writable command line, hence data(). On failure process_ is zeroed,
    // so started() is false and the destructor returns at once.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                          &process_)) {
        process_ = {};
        return;
    }
    // main_ is set inside the poll, so it stays nullptr if the window never appears in time.
    waitUntil([this] { return (main_ = mainWindowOf(process_.dwProcessId)) != nullptr; }, startTime);
    if (main_ != nullptr) controls_ = controlsOf(main_);
}

RunningWindow::~RunningWindow() {
    if (process_.hProcess == nullptr) return;
    // A zero timeout only polls: a program that has already ended needs no closing.
    if (!waitForExit(0)) {
        if (main_ != nullptr) ::PostMessageW(main_, WM_CLOSE, 0, 0);
        // An unwilling program is ended with exit code 1. The wait that follows lets it finish
        // before its handles are closed.
        if (!waitForExit(closeTime)) ::TerminateProcess(process_.hProcess, 1);
        ::WaitForSingleObject(process_.hProcess, closeTime);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

std::optional<DWORD> RunningWindow::waitForExit(DWORD milliseconds) const {
    // Nothing is returned both when no process was started and when the wait ends without the
    // process exiting.
    if (process_.hProcess == nullptr || ::WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
}
