#include "shell/Application.h"

#include <windows.h>

#include <commctrl.h>

#include "core/CommandLine.h"
#include "shell/BasesAgeWatch.h"
#include "shell/ControlChannel.h"
#include "shell/LogPage.h"
#include "shell/MainWindow.h"
#include "shell/ProgressView.h"
#include "shell/Scheduling.h"
#include "shell/SelfReplacement.h"
#include "shell/SettingsSheet.h"
#include "shell/ShellState.h"
#include "shell/StartupSettings.h"
#include "shell/TrayIcon.h"
#include "shell/WindowEvents.h"
#include "shell/resources/resource.h"
#include "update/engine/UpdateCycle.h"
#include "update/engine/UpdateEngine.h"
#include "update/engine/UpdateHold.h"

int runApplication() {
    // The command goes to the instance that runs; that one hands over to a
    // newer copy at the end of its next cycle.
    switch (passToRunningInstance()) {
    case Handover::passed:
        return 0;
    case Handover::failed:
        return 1;
    case Handover::runHere:
        break;
    }
    // The copy starts this program again with this command line once it has
    // replaced it; running on would keep the file busy.
    if (startNewerCopy()) return 0;

    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    // The window thread's state, for as long as the main window exists.
    TrayIconState trayIcon;
    SchedulingState scheduling;
    SettingsSheetState settingsSheet;
    LogPageState logPage;
    ControlChannelState controlChannel;
    MainWindowState mainWindowState;

    WindowEvents events;
    // A service shows no window, so its cycles get no progress view: its update
    // thread never starts, or waits for, a window thread.
    if (!runningAsService()) events.setProgressView(startupProgressView());
    UpdateEngine engine(events);
    engine.readCacheAhead();
    engine.setRunningAsService(serviceMode);
    // The anti-virus folder is this instance's now: an install a cut left
    // half done is finished before anything else.
    engine.recoverInstall();
    // "/rollback" with no instance running: this start does it and ends.
    if (findSwitch("/rollback", false, nullptr))
        return engine.rollback() == RollbackResult::done ? 0 : 1;
    // "/GO" is an update asked for by hand: it ends a rollback's hold.
    if (findSwitch("/GO", false, nullptr)) releaseUpdateHold();
    if (!createMainWindow(engine)) return 1;

    createControlChannel();
    loadIconLibrary();
    if (firstRunWithoutSettings()) mainWindow.post(WM_COMMAND, IDM_SETTINGS, 1);
    applySettings(true, -1);
    startBasesAgeWatch(engine);
    hideMainWindow();

    MSG message;
    int code = 0;
    for (;;) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            code = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    markControlChannelClosing();
    setTrayState(TRAY_REMOVE);
    freeIconLibrary();
    if (engine.running()) engine.stop();
    engine.wait();
    closeControlChannel();
    // Last: the listener and the update thread, which reach the window
    // through `mainWindow`, have ended.
    destroyMainWindow();
    return code;
}
