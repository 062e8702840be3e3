#pragma once
#include <windows.h>

// The settings sheet's state, shared by its pages. Window thread only.
// runApplication owns the one instance; the functions below act on it.
struct SettingsSheetState {
    SettingsSheetState();
    ~SettingsSheetState();
    SettingsSheetState(const SettingsSheetState&) = delete;
    SettingsSheetState& operator=(const SettingsSheetState&) = delete;

    bool dialogOpen = false;
    HWND sheet = nullptr;
    int lastPage = 0;
    bool cancelAllowed = true;
};

// The sheet while it is open, else null.
HWND settingsSheet();
// The page shown last; the next opening starts there.
void rememberPage(int index);
// Gives the sheet's buttons, tabs and caption the texts of the current
// language and refreshes the tray tip; the pages follow when next shown.
void retranslateSheet();
