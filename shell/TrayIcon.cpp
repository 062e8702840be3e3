#include "shell/TrayIcon.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "core/Paths.h"
#include "core/texts/Texts.h"
#include "shell/ShellState.h"
#include "shell/resources/resource.h"

namespace {

int remembered = TRAY_IDLE;
bool shown = false;
int frame = 0;
UINT_PTR animationTimer = 0;
NOTIFYICONDATAA record;
HMODULE iconLibrary = nullptr;
char iconLibraryFile[pathBufferSize] = "";

HICON loadTrayIcon(int number) {
    int size = GetSystemMetrics(SM_CXSMICON);
    HICON icon = nullptr;
    if (iconLibrary)
        icon = static_cast<HICON>(LoadImageA(iconLibrary, MAKEINTRESOURCEA(number - 107),
                                             IMAGE_ICON, size, size, LR_SHARED));
    if (!icon)
        icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(number),
                                             IMAGE_ICON, size, size, LR_SHARED));
    return icon;
}

void stopAnimation() {
    if (animationTimer) KillTimer(mainWindow.get(), TIMER_ANIMATION);
    animationTimer = 0;
}

struct StateLook {
    int icon;
    int tip;
};

StateLook lookOf(int state) {
    switch (state) {
    case TRAY_WAITING:
        return {IDI_TRAY_WAITING, 1115};
    case TRAY_ERROR:
        return {IDI_TRAY_ERROR, 1114};
    case TRAY_NEW_VERSION:
        return {IDI_TRAY_NEW_VERSION, 1116};
    default:
        return {IDI_TRAY_IDLE, 1112};
    }
}

void notify(DWORD operation, int icon, int tipNumber, const char* tip) {
    record.uFlags = NIF_MESSAGE;
    if (icon) {
        record.hIcon = loadTrayIcon(icon);
        record.uFlags |= NIF_ICON;
    }
    if (tip) {
        lstrcpynA(record.szTip, tip, 63);
        record.uFlags |= NIF_TIP;
    } else if (tipNumber) {
        loadText(tipNumber, record.szTip, 64);
        record.uFlags |= NIF_TIP;
    }
    Shell_NotifyIconA(operation, &record);
}

} // namespace

void setTrayState(int s, const char* tip) {
    for (;;) {
        if (!interactive || setupClient) return;
        int p = remembered;
        if (s == TRAY_REFRESH) s = p;
        if (s != TRAY_REMOVE) remembered = s;
        if (!shown && s != TRAY_ADD && s != TRAY_SHOW) return;
        switch (s) {
        case TRAY_ADD:
            frame = 0;
            animationTimer = 0;
            std::memset(&record, 0, sizeof record);
            // The 88-byte form every shell version understands.
            record.cbSize = NOTIFYICONDATAA_V1_SIZE;
            record.hWnd = mainWindow.get();
            record.uCallbackMessage = MSG_TRAY;
            shown = true;
            remembered = TRAY_IDLE;
            notify(NIM_ADD, IDI_TRAY_IDLE, 1112, tip);
            return;
        case TRAY_IDLE:
        case TRAY_WAITING:
        case TRAY_ERROR:
        case TRAY_NEW_VERSION: {
            stopAnimation();
            StateLook look = lookOf(s);
            notify(NIM_MODIFY, look.icon, look.tip, tip);
            return;
        }
        case TRAY_BUSY:
            if (!animationTimer)
                animationTimer =
                    SetTimer(mainWindow.get(), TIMER_ANIMATION, animationPeriodMs, nullptr);
            notify(NIM_MODIFY, frame == 0 ? IDI_TRAY_BUSY : IDI_TRAY_IDLE, 1113, tip);
            frame ^= 1;
            return;
        case TRAY_REMOVE:
            stopAnimation();
            shown = false;
            remembered = p;
            record.uFlags = 0;
            Shell_NotifyIconA(NIM_DELETE, &record);
            return;
        case TRAY_SHOW:
            remembered = p;
            if (shown) return;
            setTrayState(TRAY_ADD);
            if (p == TRAY_IDLE) return;
            // Shows a running animation, an error or a waiting state again.
            s = p;
            tip = nullptr;
            continue;
        default:
            return;
        }
    }
}

int rememberedTrayState() {
    return remembered;
}

bool trayIconShown() {
    return shown;
}

void loadIconLibrary() {
    char path[pathBufferSize];
    programDirectory(path, pathBufferSize, false);
    addSeparator(path);
    lstrcatA(path, "ZolkIcon.dll");
    // As a data file: the library's icons are all that is used, no code runs.
    iconLibrary = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (iconLibrary) lstrcpynA(iconLibraryFile, path, pathBufferSize);
}

void freeIconLibrary() {
    if (iconLibrary) FreeLibrary(iconLibrary);
    iconLibrary = nullptr;
    iconLibraryFile[0] = 0;
}

const char* iconLibraryPath() {
    return iconLibraryFile;
}
