#pragma once
#include <windows.h>

// Shows the tray menu (menu 105) at `at` and lets the user pick a command,
// which reaches the main window as WM_COMMAND. The default and greyed items
// follow the state: waiting for the Internet, a cycle running, or idle;
// "Откатить обновление" is greyed unless `canRollBack`.
void showTrayMenu(POINT at, bool waiting, bool running, bool canRollBack);
