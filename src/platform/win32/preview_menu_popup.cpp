#include "platform/win32/preview_menu_popup.h"

#include <cstddef>
#include <iterator>

#include "platform/win32/wide_text.h"
#include "window/controls.h"
#include "window/preview_menu.h"

namespace {

// Each entry's command is its place in the menu's description plus one, as
// TrackPopupMenu answers 0 for no choice.
constexpr UINT firstCommand = 1;

// A popup menu, destroyed with this.
class PopupMenu {
public:
    PopupMenu() : menu_(::CreatePopupMenu()) {}
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu() {
        if (menu_ != nullptr) ::DestroyMenu(menu_);
    }

    HMENU get() const { return menu_; }

private:
    HMENU menu_;
};

// The entries with their texts and the marks of the core's choice now;
// checked items show a radio bullet, as each group is one choice.
bool fillMenu(HMENU menu) {
    UINT command = firstCommand;
    for (const PreviewMenuEntry& entry : previewMenuEntries) {
        if (entry.separatorBefore && !::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
        const UINT checked = previewMenuItemChecked(entry.item) ? MF_CHECKED : MF_UNCHECKED;
        if (!::AppendMenuW(menu, MF_STRING | checked, command, wideFromGbk(entry.text).c_str())) return false;
        MENUITEMINFOW radio{};
        radio.cbSize = sizeof radio;
        radio.fMask = MIIM_FTYPE;
        radio.fType = MFT_STRING | MFT_RADIOCHECK;
        ::SetMenuItemInfoW(menu, command, FALSE, &radio);
        ++command;
    }
    return true;
}

}  // namespace

void showPreviewMenu(HWND owner, POINT screenPoint) {
    const PopupMenu menu;
    if (menu.get() == nullptr || !fillMenu(menu.get())) return;
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                           screenPoint.x, screenPoint.y, 0, owner, nullptr));
    const std::size_t index = chosen - firstCommand;
    if (chosen == 0 || index >= std::size(previewMenuEntries)) return;
    raisePreviewItemChosen(previewMenuEntries[index].item);
}
