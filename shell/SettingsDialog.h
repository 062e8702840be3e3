#pragma once
#include <windows.h>

// The settings dialog. `page` is the page to open: -1 the page shown last, 3
// the log page. With `firstRun` the dialog offers the default sources (no
// settings file yet). Returns true when the user saved the settings.
bool openSettingsDialog(HWND owner, bool firstRun, int page = -1);
