#include "shell/TrayMenu.h"

#include <memory>
#include <type_traits>

#include "shell/MenuText.h"
#include "shell/ShellState.h"
#include "shell/resources/resource.h"

void showTrayMenu(POINT at, bool waiting, bool running, bool canRollBack) {
    std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)> resource(
        LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU)), &DestroyMenu);
    if (!resource) return;
    HMENU menu = GetSubMenu(resource.get(), 0);
    static const int commands[] = {IDM_UPDATE,   IDM_STOP, IDM_ROLLBACK,
                                   IDM_SETTINGS, IDM_LOG,  IDM_EXIT};
    translateMenu(menu, commands, 6);
    if (waiting) {
        SetMenuDefaultItem(menu, IDM_STOP, FALSE);
        EnableMenuItem(menu, IDM_UPDATE, MF_BYCOMMAND | MF_GRAYED);
    } else if (running) {
        SetMenuDefaultItem(menu, IDM_LOG, FALSE);
        EnableMenuItem(menu, IDM_UPDATE, MF_BYCOMMAND | MF_GRAYED);
    } else {
        SetMenuDefaultItem(menu, IDM_UPDATE, FALSE);
        EnableMenuItem(menu, IDM_STOP, MF_BYCOMMAND | MF_GRAYED);
    }
    // A service's menu may be another account's: neither its end nor a hold
    // on its updates is offered there.
    if (serviceMode) EnableMenuItem(menu, IDM_EXIT, MF_BYCOMMAND | MF_GRAYED);
    if (serviceMode || waiting || running || !canRollBack)
        EnableMenuItem(menu, IDM_ROLLBACK, MF_BYCOMMAND | MF_GRAYED);
    // Without the foreground the menu would not close on a click elsewhere;
    // the null message makes the second click on the icon work.
    SetForegroundWindow(mainWindow.get());
    TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, at.x, at.y, 0, mainWindow.get(),
                   nullptr);
    mainWindow.post(WM_NULL, 0, 0);
}
