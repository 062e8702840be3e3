// Commands that act on the running program's main window and tray menu.
#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "DriverHelpers.h"

namespace {

// Prints the reason itself, so a caller that gets null only has to return 1.
HWND zolkOrFail() {
    HWND window = findZolkWindow(20000);
    if (!window) std::printf("no Zolk window\n");
    return window;
}

// Returns 2 for a bad number and 1 when the wait fails. The windows are counted afresh after the
// wait and printed either way, so a failed run also shows how many there were.
int waitZolk(int argc, char** argv) {
    long long count = 1, timeout = 20000;
    if ((argc > 0 && !parseNumber(argv[0], count)) || (argc > 1 && !parseNumber(argv[1], timeout)))
        return 2;
    bool reached = waitForZolkCount(static_cast<size_t>(count), static_cast<int>(timeout));
    std::printf("windows %zu\n", findWindows("Zolk").size());
    return reached ? 0 : 1;
}

// The event travels in lParam, where the shell puts the mouse message when it notifies a tray
// icon's owner.
const struct {
    const char* name;
    LPARAM mouse;
} mouseEvents[] = {{"move", WM_MOUSEMOVE}, {"dblclk", WM_LBUTTONDBLCLK}, {"rup", WM_RBUTTONUP}};

// An unknown event name gives 2 without looking for the window. A result of 0 means the message
// was queued, not that the program has handled it.
int tray(int argc, char** argv) {
    if (argc != 1) return 2;
    for (const auto& event : mouseEvents)
        if (std::strcmp(event.name, argv[0]) == 0) {
            HWND window = zolkOrFail();
            return window && PostMessageA(window, zolkTrayMessage, 0, event.mouse) ? 0 : 1;
        }
    return 2;
}

// The high word and lParam stay 0 for an ID up to 65535, which is how WM_COMMAND marks a menu
// choice.
int command(int argc, char** argv) {
    long long id = 0;
    if (argc != 1 || !parseNumber(argv[0], id)) return 2;
    HWND window = zolkOrFail();
    return window && PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(id), 0) ? 0 : 1;
}

int startUpdate(int argc, char** argv) {
    long long startup = 0;
    if (argc != 1 || !parseNumber(argv[0], startup)) return 2;
    HWND window = zolkOrFail();
    return window && PostMessageA(window, zolkStartUpdate, static_cast<WPARAM>(startup), 0) ? 0 : 1;
}

// Tells the program that the taskbar was created again, as Explorer does
// after a restart.
int taskbarCreated(int, char**) {
    HWND window = zolkOrFail();
    // Registering the same string yields the same message number in every process of the session,
    // so the number needn't be shared.
    return window && PostMessageA(window, RegisterWindowMessageA("TaskbarCreated"), 0, 0) ? 0 : 1;
}

// Moves the mouse near the notification area and lets the program open its
// menu as on a right click on the icon. The menu's window, or null.
HWND openMenu(HWND window, DWORD& process) {
    GetWindowThreadProcessId(window, &process);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 12, GetSystemMetrics(SM_CYSCREEN) - 10);
    // Posted, not sent: a popup menu runs its own message loop, and a send could block here until
    // the menu closes. The queue keeps the move ahead of the click.
    PostMessageA(window, zolkTrayMessage, 0, WM_MOUSEMOVE);
    PostMessageA(window, zolkTrayMessage, 0, WM_RBUTTONUP);
    return waitForWindow("#32768", process, 10000);
}

int openMenuCommand(int, char**) {
    HWND window = zolkOrFail();
    DWORD process = 0;
    if (!window || !openMenu(window, process)) return 1;
    std::printf("menu open\n");
    return 0;
}

// No open menu counts as success.
int closeMenu(int, char**) {
    HWND popup = waitForWindow("#32768", 0, 0);
    if (!popup) return 0;
    PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    // Escape is only queued, so the menu may stay visible for a while: up to 100 looks, 50 ms
    // apart.
    for (int waited = 0; waited < 5000; waited += 50) {
        if (!IsWindowVisible(popup)) return 0;
        Sleep(50);
    }
    return 1;
}

// Opens the menu, prints its items (number, then "default" and "greyed" where
// they apply, then the text), and closes it.
int menu(int, char**) {
    HWND window = zolkOrFail();
    DWORD process = 0;
    if (!window) return 1;
    if (!openMenu(window, process)) {
        std::printf("no menu\n");
        return 1;
    }
    std::vector<MenuItemState> items;
    bool read = readOpenMenu(process, items, 10000);
    // Closed before the result is checked, so a failed read leaves no menu open either; printing
    // needs only the items.
    closeMenu(0, nullptr);
    if (!read) {
        std::printf("menu not read\n");
        return 1;
    }
    for (const MenuItemState& item : items) {
        if (item.separator) {
            std::printf("-\n");
            continue;
        }
        // A greyed default item 7 named Open prints as "7 default greyed Open".
        std::printf("%u%s%s %s\n", item.id, item.isDefault ? " default" : "",
                    item.grayed ? " greyed" : "", item.text.c_str());
    }
    return 0;
}

// Handlers get only the arguments after the command's name, so argv[0] is the first of them.
const Command commands[] = {
    {"wait-zolk", "[COUNT [TIMEOUT_MS]]  wait until COUNT (1) Zolk windows exist", waitZolk},
    {"tray", "move|dblclk|rup  a mouse event on the tray icon", tray},
    {"command", "ID  a menu command", command},
    {"start-update", "0|1  ask for a cycle (1: the start-up update)", startUpdate},
    {"taskbar-created", "  send the shell's TaskbarCreated message", taskbarCreated},
    {"menu", "  print the tray menu's items and states", menu},
    {"open-menu", "  open the tray menu and leave it open", openMenuCommand},
    {"close-menu", "  close an open menu", closeMenu},
};

} // namespace

std::span<const Command> trayCommands() {
    return commands;
}
