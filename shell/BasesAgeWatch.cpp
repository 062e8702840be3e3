/*
 * Each look loads the settings afresh, so a changed limit counts without a restart, then passes
 * the age from watchBases to the tray and, in a service, to the event log.
 */
#include "shell/BasesAgeWatch.h"

#include <windows.h>

#include "platform/FileTime.h"
#include "settings/Settings.h"
#include "shell/EventLog.h"
#include "shell/ShellState.h"
#include "shell/TrayIcon.h"
#include "update/engine/BasesWatch.h"
#include "update/engine/UpdateEngine.h"

void startBasesAgeWatch(const UpdateEngine& engine) {
    SetTimer(mainWindow.get(), TIMER_BASES_WATCH, basesWatchPeriodMs, nullptr);
    lookAtBasesAge(engine);
}

void lookAtBasesAge(const UpdateEngine& engine) {
    // A setup client beside a service leaves the file to the service.
    if (setupClient || engine.running()) return;
    Settings settings;
    loadSettings(settings, 0, nullptr);
    BasesWatch watch = watchBases(settings, platform::currentFileTime());
    // -1 stands for "not stale", so a look after the bases were renewed clears the mark.
    setTrayStale(watch.age.stale ? watch.age.days : -1);
    if (watch.announced && runningAsService())
        reportWarningEvent(serviceName, staleBasesText(watch.age.days).text());
}
