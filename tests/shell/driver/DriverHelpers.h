#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Helpers shared by the driver's commands.

// Messages of zolk.exe's main window (class "Zolk").
constexpr UINT zolkTrayMessage = 1124;
constexpr UINT zolkStartUpdate = 1126;

// All windows of class `className`, top-level and message-only.
std::vector<HWND> findWindows(const char* className);
// The first window of class "Zolk", waiting up to `timeoutMs`; null when none came.
HWND findZolkWindow(int timeoutMs);
// Waits up to `timeoutMs` until `count` windows of class "Zolk" exist; true when they did.
bool waitForZolkCount(size_t count, int timeoutMs);
// The first top-level window of class `className` in process `processId` (0:
// any), waiting up to `timeoutMs`.
HWND waitForWindow(const char* className, DWORD processId, int timeoutMs);

// The child control `id` of a window (a dialog's control), or null.
HWND findControl(HWND parent, int id);
// A window's or control's text, read across processes (WM_GETTEXT).
std::string windowText(HWND window);

// One menu item as the probe read it.
struct MenuItemState {
    UINT id = 0;
    bool separator = false;
    bool grayed = false;
    bool isDefault = false;
    std::string text;
};

// Reads the items and states of the popup menu that process `processId` shows
// now (menus cannot be read from another process, so a probe library is loaded
// into that process to read it). False when no menu could be read.
bool readOpenMenu(DWORD processId, std::vector<MenuItemState>& items, int timeoutMs);

// A decimal number argument; false when the text is not one.
bool parseNumber(const char* text, long long& value);
