#pragma once

// The kinds of progress message, by the prefix the progress window puts in
// front of the text: 0 "Загрузка ", 1 "Соединение с ", 2 "Отсылка ", 3 "Поиск
// обновлений на сервере..." (no text), 4 "Загрузка " with the server folder
// as the extra text.
namespace progressKind {
enum : int { fetching = 0, connecting = 1, sending = 2, searching = 3, fetchingFrom = 4 };
} // namespace progressKind

// What the update cycle needs from the program around it: the tray icon and its
// timers, the progress window, the settings dialog and the way the process ends.
// The Windows shell and the console front end each install their own; the
// default does nothing, which is what a headless run without a window needs.
class CycleHost {
  public:
    virtual ~CycleHost() = default;

    virtual void showTrayState(int /*state*/) {}
    // The next periodic update is one full interval away.
    virtual void restartUpdateTimer() {}
    // The cycle no longer waits for the Internet.
    virtual void stopRetryTimer() {}
    // No network: start the cycle again every `seconds` with timer `timerId`
    // (the start-up retry or the other one) until the retry timer is stopped.
    virtual void armRetryTimer(int /*timerId*/, int /*seconds*/) {}
    virtual bool retryTimerRunning() { return false; }
    virtual void hideMainWindow() {}
    virtual void closeProgressWindow() {}
    // A progress text of `kind` (see progressKind) with the optional `text`
    // and `extra`, on the update thread; the progress window shows it.
    virtual void showProgressMessage(const char* /*text*/, int /*kind*/, const char* /*extra*/) {}
    virtual void setLogPageBusy(bool /*busy*/) {}
    virtual void checkSelfReplacement() {}
    virtual bool runningAsService() { return false; }
    // The start-up update with "ExitAfterUpdate" is over: end the program with `code`.
    virtual void exitAfterStartupUpdate(int /*code*/) {}
    // First run without a settings file: let the user set things up, then return.
    virtual void openSettingsDialogFirstRun() {}
};

// The installed host (never null).
CycleHost& cycleHost();
// Installs `host`, or the do-nothing default for null. The host must outlive every cycle.
void setCycleHost(CycleHost* host);
