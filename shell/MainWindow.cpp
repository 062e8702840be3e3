/*
 * Runs the hidden window through which timers, tray clicks, menu commands, signals from other
 * instances and the update cycle's reports reach the program. Its procedure sorts them and hands
 * them to small handlers, which start, stop or roll back updates through the engine. They share
 * the MainWindowState behind `current`, so that object must exist before createMainWindow is
 * called. Updates asked for here pass through startUpdate, and a cycle's end comes back as
 * MSG_CYCLE_ENDED, where timers, log page and window are brought up to date.
 */
#include "shell/MainWindow.h"

#include "shell/BasesAgeWatch.h"
#include "shell/ControlChannel.h"
#include "shell/LogPage.h"
#include "shell/Scheduling.h"
#include "shell/SelfReplacement.h"
#include "shell/SettingsDialog.h"
#include "shell/ShellState.h"
#include "shell/StartupSettings.h"
#include "shell/TrayIcon.h"
#include "shell/TrayMenu.h"
#include "shell/WindowEvents.h"
#include "shell/resources/resource.h"
#include "update/engine/UpdateCycle.h"
#include "update/engine/UpdateEngine.h"
#include "update/engine/UpdateHold.h"

namespace {

MainWindowState* current = nullptr;

void allowTaskbarCreated() {
    current->taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    // Lets an elevated program hear Explorer's restart; absent before Vista.
    using Filter = BOOL(WINAPI*)(UINT, DWORD);
    HMODULE user = GetModuleHandleA("user32.dll");
    auto filter = user ? reinterpret_cast<Filter>(reinterpret_cast<void*>(
                             GetProcAddress(user, "ChangeWindowMessageFilter")))
                       : nullptr;
    if (filter) filter(current->taskbarCreated, 1 /* MSGFLT_ADD */);
}

int trayCommandOf(WPARAM state) {
    switch (static_cast<TrayState>(state)) {
    case TrayState::busy:
        return TRAY_BUSY;
    case TrayState::waiting:
        return TRAY_WAITING;
    case TrayState::error:
        return TRAY_ERROR;
    case TrayState::newVersion:
        return TRAY_NEW_VERSION;
    default:
        return TRAY_IDLE;
    }
}

// While the outcome is waiting, the retry timer stays armed and the window is left alone. The
// interval restarts and the self-replacement check runs only when a method ran. A negative exit
// code keeps the program running; 0 or more ends the message loop with that code.
void cycleEnded(const CycleOutcome& outcome) {
    setLogPageBusy(false);
    if (!outcome.waiting) stopRetryTimer();
    if (outcome.methodRan) restartUpdateTimer();
    if (!outcome.waiting) hideMainWindow();
    if (outcome.methodRan) checkSelfReplacement();
    lookAtBasesAge(*current->engine);
    if (outcome.exitCode >= 0) PostQuitMessage(outcome.exitCode);
}

LRESULT command(HWND window, WPARAM id, LPARAM lParam) {
    switch (LOWORD(id)) {
    case IDM_UPDATE:
        startManualUpdate();
        return 1;
    case IDM_ROLLBACK:
        rollBackUpdate();
        return 1;
    case IDM_STOP:
        stopUpdate();
        return 1;
    case IDM_SETTINGS:
        // A setup client only shows the sheet: it passes a config command on if the dialog reports
        // true, then quits either way.
        if (setupClient) {
            setTrayState(TRAY_REMOVE);
            if (openSettingsDialog(window, false)) sendConfigCommand();
            sendQuit();
        } else {
            openSettingsDialog(window, lParam == 1);
        }
        return 1;
    case IDM_EXIT:
        sendQuit();
        return 1;
    case IDM_LOG:
        openSettingsDialog(window, false, 3);
        return 1;
    default:
        return DefWindowProcA(window, WM_COMMAND, id, lParam);
    }
}

void trayMouse(LPARAM mouse) {
    switch (mouse) {
    case WM_MOUSEMOVE:
        // Kept for the right click, which opens the menu at the last position seen over the icon.
        GetCursorPos(&current->cursorAtIcon);
        break;
    case WM_LBUTTONDBLCLK:
        // Waiting is tested first: a double click then stops the wait. During a cycle it opens the
        // log page (3), and otherwise it starts an update.
        if (isWaitingForInternet())
            stopUpdate();
        else if (current->engine->running())
            openSettingsDialog(mainWindow.get(), false, 3);
        else
            startManualUpdate();
        break;
    case WM_RBUTTONUP: {
        bool running = current->engine->running();
        showTrayMenu(current->cursorAtIcon, isWaitingForInternet(), running,
                     !running && current->engine->canRollBack());
        break;
    }
    default:
        break;
    }
}

void instanceCommand(InstanceCommand command) {
    switch (command) {
    case InstanceCommand::update:
        // Another start by hand: an update asked for, which ends a hold.
        releaseUpdateHold();
        startUpdate(current->lastStartup);
        break;
    case InstanceCommand::setup:
        openSettingsDialog(mainWindow.get(), false);
        break;
    case InstanceCommand::quit:
        if (!serviceMode) sendQuit();
        break;
    case InstanceCommand::applySettings:
        applySettings(false, 0);
        break;
    case InstanceCommand::rollBack:
        // Held updates stop a service's work as "/quit" would: another
        // account's start may not do that to a service.
        if (!serviceMode) rollBackUpdate();
        break;
    default:
        break;
    }
}

void timer(WPARAM id) {
    switch (id) {
    case TIMER_ANIMATION:
        setTrayState(TRAY_BUSY);
        break;
    case TIMER_INTERVAL:
        startUpdate(false);
        break;
    case TIMER_RETRY_STARTUP:
        startUpdate(true);
        break;
    case TIMER_RETRY:
        startUpdate(false);
        break;
    case TIMER_BASES_WATCH:
        lookAtBasesAge(*current->engine);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first message arrives while CreateWindowExA is still running, so the Explorer message is
    // registered before any later one is compared with it.
    if (current->firstMessage) {
        current->firstMessage = false;
        allowTaskbarCreated();
    }
    // The test against 0 matters: WM_NULL is 0 too, and would pass for the Explorer message if
    // registering failed.
    if (message == current->taskbarCreated && current->taskbarCreated != 0) showIconAgain();
    // The command is read only when it is handled: one that a closing
    // instance never handles stays for its start to see.
    if (message == MSG_INSTANCE_SIGNAL && controlChannelTakesCommands()) {
        // Posting lets the signal return at once; the command, which may open a dialog, is run
        // from the message loop later.
        PostMessageA(window, MSG_INSTANCE_COMMAND, 0, 0);
        return 0;
    }
    switch (message) {
    case WM_QUIT:
        // Only a sent quit arrives here; a posted one ends the loop directly.
        if (current->engine->running()) stopUpdate();
        PostQuitMessage(0);
        return 1;
    // The break leads to DefWindowProcA, which answers TRUE, so the session may end.
    case WM_QUERYENDSESSION:
        if (current->engine->running()) stopUpdate();
        break;
    case WM_COMMAND:
        return command(window, wParam, lParam);
    case WM_TIMER:
        timer(wParam);
        break;
    case MSG_TRAY:
        trayMouse(lParam);
        return 0;
    case MSG_START_UPDATE:
        startUpdate(wParam != 0);
        break;
    case MSG_INSTANCE_COMMAND:
        // Asked again because the channel may have stopped taking commands since the post.
        if (controlChannelTakesCommands()) instanceCommand(readInstanceCommand());
        return 0;
    case MSG_CYCLE_STATE:
        setTrayState(trayCommandOf(wParam));
        return 0;
    case MSG_CYCLE_RETRY:
        armRetryTimer(static_cast<int>(wParam), lParam != 0);
        return 0;
    case MSG_CYCLE_ENDED:
        cycleEnded(WindowEvents::unpack(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

MainWindowState::MainWindowState() {
    current = this;
}

MainWindowState::~MainWindowState() {
    current = nullptr;
}

bool createMainWindow(UpdateEngine& updateEngine) {
    // Set before the window exists, since its procedure already runs during creation.
    current->engine = &updateEngine;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = windowClassName;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, windowClassName, "", 0, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    // Without a desktop to show windows on (a headless session), a
    // message-only window still carries the messages and timers.
    if (!window)
        window = CreateWindowExA(0, windowClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    mainWindow.publish(window);
    return window != nullptr;
}

void destroyMainWindow() {
    if (HWND window = mainWindow.withdraw()) DestroyWindow(window);
}

void startUpdate(bool startup) {
    if (current->engine->running()) return;
    if (updatesHeld()) return;
    // A first run is set up before anything is fetched. No cycle while the
    // first-run sheet is open already or when it closed without settings.
    if (interactive && !runningAsService() && firstRunWithoutSettings()) {
        openSettingsDialog(mainWindow.get(), true);
        if (firstRunWithoutSettings()) return;
    }
    current->lastStartup = startup;
    current->engine->start(startup);
    // From the start, its delay before the update included, the log is not
    // to be deleted under the cycle.
    if (current->engine->running()) setLogPageBusy(true);
}

void startManualUpdate() {
    // Comes first, because startUpdate returns early while updates are held.
    releaseUpdateHold();
    startUpdate(false);
}

// A running cycle blocks the rollback, while a pending wait for the internet is called off first.
// After a rollback that is done the retry timer is stopped as well.
void rollBackUpdate() {
    if (current->engine->running()) return;
    if (isWaitingForInternet()) stopUpdate();
    if (current->engine->rollback() == RollbackResult::done) stopRetryTimer();
}

// The two checks are independent: waiting ends by stopping the timer and idling the icon, a
// running cycle by telling the engine to stop.
void stopUpdate() {
    if (isWaitingForInternet()) {
        stopRetryTimer();
        setTrayState(TRAY_IDLE);
    }
    if (current->engine->running()) current->engine->stop();
}

void sendQuit() {
    // Sent, not posted: GetMessage returns 0 for a posted WM_QUIT, which would end the loop
    // without the procedure stopping a running cycle.
    mainWindow.send(WM_QUIT, 0, 0);
}

void hideMainWindow() {
    if (windows9x()) return;
    // Minimising leaves the window shown as a minimised one, so the hide has to follow.
    ShowWindow(mainWindow.get(), SW_MINIMIZE);
    ShowWindow(mainWindow.get(), SW_HIDE);
}
