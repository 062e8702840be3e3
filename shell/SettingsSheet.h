#pragma once
#include <windows.h>

// The settings sheet's state, shared by its pages (window thread only).

// The sheet while it is open, else null.
HWND settingsSheet();
// The page shown last; the next opening starts there.
void rememberPage(int index);
// Gives the sheet's buttons, tabs and caption the texts of the current
// language and refreshes the tray tip; the pages follow when next shown.
void retranslateSheet();
