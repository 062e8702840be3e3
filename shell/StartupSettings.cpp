/*
 * Brings the shell in line with the stored settings: the start-up shortcut, the interval timer and
 * the tray icon. Each call loads the settings afresh, so nothing is kept here between calls. At
 * program start it may also post a quit, the settings command or a first update to the main
 * window.
 */
#include "shell/StartupSettings.h"

#include <windows.h>

#include <cstring>

#include "settings/LoadedSettings.h"
#include "settings/Settings.h"
#include "shell/MainWindow.h"
#include "shell/Scheduling.h"
#include "shell/ShellState.h"
#include "shell/StartupShortcut.h"
#include "shell/TrayIcon.h"
#include "shell/resources/resource.h"

namespace {

bool scrollLockOn(const Settings& settings) {
    const Str& ignore = settings.IgnoreScrollLock;
    // An empty text or "0" lets the key count; any other text switches the check off.
    if (!ignore.empty() && !ignore.equalsText("0")) return false;
    return (GetKeyState(VK_SCROLL) & 1) != 0 || (GetAsyncKeyState(VK_SCROLL) & 0x8000) != 0;
}

} // namespace

void applySettings(bool startup, int scope) {
    LoadedSettings loaded;
    const Settings& settings = loaded.values;
    if (startup && settings.quitRequested) {
        mainWindow.post(WM_QUIT, 0, 0);
        return;
    }
    if (scope == 0 || scope == -1) {
        if (!serviceMode) maintainStartupShortcut(settings.Boot != 0);
        // An interval of 0 or below starts no timer and leaves a running one
        // as it is, like an empty one.
        if (settings.AutoUpdate && settings.UpdateInterval > 0)
            startIntervalTimer(settings.UpdateInterval);
        else if (!settings.AutoUpdate)
            stopIntervalTimer();
    }
    bool hideIcon = settings.HideIcon != 0;
    if (startup) {
        bool scrollLock = scrollLockOn(settings);
        if (scrollLock) hideIcon = false;
        // A setup request wins over Autostart, so both never start together.
        if (settings.setupRequested)
            mainWindow.post(WM_COMMAND, IDM_SETTINGS, 0);
        else if (settings.Autostart && !(settings.ExitAfterUpdate && scrollLock))
            mainWindow.post(MSG_START_UPDATE, 1, 0);
    }
    if (scope == 1 || scope == -1) setTrayState(hideIcon ? TRAY_REMOVE : TRAY_SHOW);
}

void showIconAgain() {
    LoadedSettings loaded;
    // TRAY_SHOW does nothing while the icon counts as shown, so the removal must come first; it
    // keeps the remembered state, which TRAY_SHOW then restores.
    setTrayState(TRAY_REMOVE);
    if (!loaded.values.HideIcon) setTrayState(TRAY_SHOW);
}
