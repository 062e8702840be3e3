/*
 * Adds the small lock button beside an address edit and keeps addresses within the settings field.
 * addLockButton takes the button's room from the edit and sets its picture in one of two ways,
 * depending on visual styles. The length is checked in two places because EM_LIMITTEXT holds back
 * only what the user enters: text set by the program passes it, so a scrambled address goes
 * through lockedAddressFits first.
 */
#include "shell/LockButton.h"

#include <commctrl.h>

#include <cstring>

#include "core/Paths.h"
#include "shell/LanguageControls.h"
#include "shell/WindowLooks.h"
#include "shell/resources/resource.h"

namespace {

// The longest address a settings field keeps (its terminator takes the rest).
constexpr int addressFieldLimit = pathBufferSize - 1;
constexpr int lockedAddressTooLong = 1150;

// Normal, hot, pressed, disabled (a 50 % blend), default, stylus-hot: made
// once and kept for the life of the process, as buttons share it.
HIMAGELIST lockImages() {
    static HIMAGELIST list = [] {
        HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 0);
        HICON icon = static_cast<HICON>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_LOCK_THEMED), IMAGE_ICON, 16, 16, 0));
        for (int i = 0; i < 6; ++i)
            ImageList_AddIcon(l, icon);
        // The disabled picture: the lock blended half into the background.
        HICON faded = ImageList_GetIcon(l, 0, ILD_BLEND50);
        if (faded) {
            // Index 3 is the disabled state. The list keeps its own copy, so the icon is destroyed
            // afterwards.
            ImageList_ReplaceIcon(l, 3, faded);
            DestroyIcon(faded);
        }
        DestroyIcon(icon);
        return l;
    }();
    return list;
}

} // namespace

void addLockButton(HWND page, int editId, int buttonId, const Settings& settings) {
    // Any other value, "01" or "yes" included, leaves the edit at full width.
    if (std::strcmp(settings.UseLocks.chars, "1") != 0) return;
    HWND edit = GetDlgItem(page, editId);
    RECT r;
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    int height = r.bottom - r.top;
    int width = r.right - r.left;
    // A 200 by 20 edit becomes 180 wide, and the 20 by 20 button starts where it now ends. `r`
    // still holds the old right edge, used below.
    SetWindowPos(edit, nullptr, 0, 0, width - height, height, SWP_NOMOVE | SWP_NOZORDER);
    HWND button = CreateWindowExA(WS_EX_STATICEDGE, "BUTTON", "",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_ICON, r.right - height,
                                  r.top, height, height, page,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttonId)),
                                  GetModuleHandleA(nullptr), nullptr);
    if (!button) return;
    if (visualStylesActive()) {
        BUTTON_IMAGELIST images{};
        // The button uses this list without copying it, so the list must outlive the button.
        images.himl = lockImages();
        images.uAlign = BUTTON_IMAGELIST_ALIGN_CENTER;
        SendMessageA(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    } else {
        // LR_SHARED leaves the icon to the system, so nothing here destroys it.
        HICON icon = static_cast<HICON>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_LOCK), IMAGE_ICON, 16, 16, LR_SHARED));
        SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
}

void limitAddressEdit(HWND page, int editId) {
    SendDlgItemMessageA(page, editId, EM_LIMITTEXT, addressFieldLimit, 0);
}

bool lockedAddressFits(HWND page, const Str& address) {
    if (address.length <= addressFieldLimit) return true;
    char text[512];
    if (!stringText(lockedAddressTooLong, text, sizeof text))
        std::strcpy(text, "The address with its scrambled password is too long.");
    MessageBoxA(GetAncestor(page, GA_ROOT), text, "Zolk", MB_OK | MB_ICONWARNING);
    return false;
}
