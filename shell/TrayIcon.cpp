/*
 * Drives the notification-area icon as a small state machine over the one TrayIconState, which its
 * constructor publishes through `current`; the instance must exist before the functions here use
 * it. setTrayState remembers the wanted state, picks icon and tip, and hands the record to the
 * shell through notify. The remembered state outlives a removal, so a later TRAY_SHOW brings the
 * same look back. The stale age changes only the idle look.
 */
#include "shell/TrayIcon.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "core/Paths.h"
#include "core/texts/Texts.h"
#include "shell/ShellState.h"
#include "shell/resources/resource.h"
#include "update/engine/BasesWatch.h"

namespace {

TrayIconState* current = nullptr;

// Library icons are numbered from 1, so 108 becomes 1 and 113 becomes 6. An icon the library lacks
// comes from the program itself. LR_SHARED leaves the handles to the system, so repeated loading
// in the animation needs no DestroyIcon.
HICON loadTrayIcon(int number) {
    int size = GetSystemMetrics(SM_CXSMICON);
    HICON icon = nullptr;
    if (current->iconLibrary)
        icon = static_cast<HICON>(LoadImageA(current->iconLibrary, MAKEINTRESOURCEA(number - 107),
                                             IMAGE_ICON, size, size, LR_SHARED));
    if (!icon)
        icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(number),
                                             IMAGE_ICON, size, size, LR_SHARED));
    return icon;
}

void stopAnimation() {
    if (current->animationTimer) KillTimer(mainWindow.get(), TIMER_ANIMATION);
    // Zero marks that no timer runs; TRAY_BUSY starts one only then.
    current->animationTimer = 0;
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

void notify(DWORD operation, int icon, int tipNumber, const char* tip);

// The idle state, in the stale look while the bases are too old.
void notifyIdle(DWORD operation, const char* tip) {
    if (current->staleDays < 0) {
        notify(operation, IDI_TRAY_IDLE, 1112, tip);
        return;
    }
    Str text = staleBasesText(current->staleDays);
    // A tip from the caller wins over the age text. notify copies the text into the record, so the
    // local string need only last for the call.
    notify(operation, IDI_TRAY_STALE, 0, tip ? tip : text.text());
}

void notify(DWORD operation, int icon, int tipNumber, const char* tip) {
    // The flags are built anew each time: a field without its flag stays as it is in the shell.
    current->record.uFlags = NIF_MESSAGE;
    if (icon) {
        current->record.hIcon = loadTrayIcon(icon);
        current->record.uFlags |= NIF_ICON;
    }
    if (tip) {
        lstrcpynA(current->record.szTip, tip, 63);
        current->record.uFlags |= NIF_TIP;
    } else if (tipNumber) {
        loadText(tipNumber, current->record.szTip, 64);
        current->record.uFlags |= NIF_TIP;
    }
    Shell_NotifyIconA(operation, &current->record);
}

} // namespace

TrayIconState::TrayIconState() {
    current = this;
}

TrayIconState::~TrayIconState() {
    current = nullptr;
}

// Loops because TRAY_SHOW takes two steps. With TRAY_ERROR remembered, it first adds the icon in
// the idle look, then runs again as TRAY_ERROR to change it.
void setTrayState(int s, const char* tip) {
    for (;;) {
        if (!interactive || setupClient) return;
        int p = current->remembered;
        // A refresh repeats the remembered state; while that is TRAY_BUSY it moves the animation
        // on by one frame.
        if (s == TRAY_REFRESH) s = p;
        // Stored before the check for a visible icon, so a state set while hidden is not lost.
        // TRAY_ADD and TRAY_SHOW are stored too, but their cases overwrite them.
        if (s != TRAY_REMOVE) current->remembered = s;
        if (!current->shown && s != TRAY_ADD && s != TRAY_SHOW) return;
        switch (s) {
        case TRAY_ADD:
            current->frame = 0;
            current->animationTimer = 0;
            std::memset(&current->record, 0, sizeof current->record);
            // The 88-byte form every shell version understands.
            current->record.cbSize = NOTIFYICONDATAA_V1_SIZE;
            current->record.hWnd = mainWindow.get();
            current->record.uCallbackMessage = MSG_TRAY;
            current->shown = true;
            current->remembered = TRAY_IDLE;
            notifyIdle(NIM_ADD, tip);
            return;
        case TRAY_IDLE:
            stopAnimation();
            notifyIdle(NIM_MODIFY, tip);
            return;
        case TRAY_WAITING:
        case TRAY_ERROR:
        case TRAY_NEW_VERSION: {
            stopAnimation();
            StateLook look = lookOf(s);
            notify(NIM_MODIFY, look.icon, look.tip, tip);
            return;
        }
        case TRAY_BUSY:
            if (!current->animationTimer)
                current->animationTimer =
                    SetTimer(mainWindow.get(), TIMER_ANIMATION, animationPeriodMs, nullptr);
            // Frame 0 shows the busy icon and frame 1 the idle one; the flip below alternates
            // them.
            notify(NIM_MODIFY, current->frame == 0 ? IDI_TRAY_BUSY : IDI_TRAY_IDLE, 1113, tip);
            current->frame ^= 1;
            return;
        case TRAY_REMOVE:
            stopAnimation();
            current->shown = false;
            current->remembered = p;
            current->record.uFlags = 0;
            // The shell finds the icon by the window and the zero id still in the record.
            Shell_NotifyIconA(NIM_DELETE, &current->record);
            return;
        case TRAY_SHOW:
            current->remembered = p;
            if (current->shown) return;
            // Adding resets the remembered state to idle, so from here on only `p` still knows the
            // earlier one.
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

void setTrayStale(long long days) {
    // All negative values become -1, so a repeated "within the limit" compares equal and causes no
    // redraw.
    if (days < 0) days = -1;
    if (days == current->staleDays) return;
    current->staleDays = days;
    // In other states the new age is only stored; the next change to idle shows it.
    if (current->remembered == TRAY_IDLE) setTrayState(TRAY_IDLE);
}

int rememberedTrayState() {
    return current->remembered;
}

bool trayIconShown() {
    return current->shown;
}

void loadIconLibrary() {
    char path[pathBufferSize];
    programDirectory(path, pathBufferSize, false);
    addSeparator(path);
    lstrcatA(path, "ZolkIcon.dll");
    // As a data file: the library's icons are all that is used, no code runs.
    current->iconLibrary = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The path is set only after a successful load, so an empty path tells writeShortcut to set no
    // icon location.
    if (current->iconLibrary) lstrcpynA(current->iconLibraryFile, path, pathBufferSize);
}

void freeIconLibrary() {
    if (current->iconLibrary) FreeLibrary(current->iconLibrary);
    current->iconLibrary = nullptr;
    current->iconLibraryFile[0] = 0;
}

const char* iconLibraryPath() {
    return current->iconLibraryFile;
}
