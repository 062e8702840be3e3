// Stands in for the settings dialog until it exists: opens nothing.
#include "shell/SettingsDialog.h"

bool openSettingsDialog(HWND, bool, int) {
    return false;
}
