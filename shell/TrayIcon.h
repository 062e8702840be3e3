#pragma once
#include <windows.h>

#include <shellapi.h>

#include "core/Paths.h"

// The notification-area icon.

enum TrayCommand {
    TRAY_ADD = 0,
    TRAY_IDLE = 1,
    TRAY_BUSY = 2,
    TRAY_WAITING = 3,
    TRAY_ERROR = 4,
    TRAY_NEW_VERSION = 5,
    TRAY_REMOVE = 6,
    TRAY_SHOW = 7,
    TRAY_REFRESH = 8,
};

// The callback message of the icon, its animation timer and the period.
constexpr unsigned MSG_TRAY = 1124;
constexpr unsigned TIMER_ANIMATION = 1125;
constexpr unsigned animationPeriodMs = 300;

// The icon's state: the remembered state, the record given to the shell, the
// animation and the icon library. Window thread only. runApplication owns the
// one instance while the main window exists; the functions below act on it.
struct TrayIconState {
    TrayIconState();
    ~TrayIconState();
    TrayIconState(const TrayIconState&) = delete;
    TrayIconState& operator=(const TrayIconState&) = delete;

    int remembered = TRAY_IDLE;
    bool shown = false;
    int frame = 0;
    UINT_PTR animationTimer = 0;
    NOTIFYICONDATAA record{};
    // Whole days the bases are past their age (see setTrayStale); -1 fresh.
    long long staleDays = -1;
    HMODULE iconLibrary = nullptr;
    char iconLibraryFile[pathBufferSize] = "";
};

// Shows `state` in the icon (states 1-5 are remembered even while no icon is
// shown); `tip` replaces the state's own tip text.
void setTrayState(int state, const char* tip = nullptr);
// The bases are `days` old, past their limit (-1: within it). While the
// remembered state is idle, the icon then shows the stale look (icon 113) and
// its tip tells the age; every other state keeps its own look, since it says
// more (a failure, a wait, a running cycle, a new version).
void setTrayStale(long long days);
// The remembered state, 1-5.
int rememberedTrayState();
// True while the icon is in the notification area.
bool trayIconShown();

// "ZolkIcon.dll" beside the executable, whose icons 1-5 replace 108-112. A
// missing library is no error.
void loadIconLibrary();
void freeIconLibrary();
// The loaded library's path, or empty.
const char* iconLibraryPath();
