#include "update/UpdateCycle.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/CommandLine.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/Lines.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/AntivirusDetection.h"
#include "update/ArchivePrefix.h"
#include "update/BuiltinSources.h"
#include "net/NetContext.h"
#include "update/CycleHost.h"
#include "update/CycleNetContext.h"
#include "update/Distribution.h"
#include "update/FolderIdentity.h"
#include "update/Log.h"
#include "update/ProgramList.h"
#include "update/Scheduling.h"
#include "update/TrayState.h"
#include "update/UpdateMethods.h"
#include "update/UpdateReport.h"
#include "update/UpdateState.h"

namespace {

// The thread of the last started cycle. Only the window thread starts cycles;
// the lock keeps a join from racing a start.
std::mutex threadLock;
std::thread updateThread;

std::atomic<int> lastResult{1};
std::atomic<bool> lastWaiting{false};

// Message table entries the cycle logs itself.
constexpr int messageUpdateFailed = 9;
constexpr int messageStopped = 10;
constexpr int messageNoDestination = 11;

// "IncludeList" admits extra files into other folders, never into the installed
// anti-virus's own folder: drop it when `Destination` is that folder.
void dropIncludeListForOwnFolder(Settings& s) {
    Settings registryOnly;
    initSettings(registryOnly);
    detectAntivirusFolder(registryOnly);
    if (registryOnly.Destination[0] && sameFolder(registryOnly.Destination, s.Destination))
        s.IncludeList.release();
    freeSettings(registryOnly);
}

int runMethod(Settings& s) {
    if (s.Source[0] == 0 && s.UseMethod == 0) return 1;
    UpdateMethods& methods = updateMethods();
    methods.loadUnpacker();
    int result;
    bool composed = false;
    if (s.UseMethod)
        result = methods.mirrorListUpdate(s);
    else if (parseArchivePrefix(s, composed))
        result = methods.runArchiveUpdate(s, composed);
    else if (looksLikeUrl(s.Source))
        result = methods.networkListUpdate(s, false);
    else
        result = methods.folderListUpdate(s, false, false);
    methods.unloadUnpacker();
    return result;
}

} // namespace

std::uint32_t delayBeforeUpdateSeconds(const Str& value) {
    std::uint32_t seconds = 0;
    parseNumber(value.chars, seconds, 10);
    return seconds > 60 ? 60 : seconds;
}

int runUpdateCycle(bool startup) {
    CycleHost& host = cycleHost();
    // 1. The cycle's own state.
    updateRunning = 1;
    Settings s;
    initSettings(s);
    NetContext context;
    listedFiles.release();
    updatedFiles.release();
    startupUpdate = startup ? 1 : 0;
    cycleSettings = &s;
    newVersionFound = 0;

    // 2-4. Settings, the delay, the log.
    loadSettings(s, 0, nullptr);
    if (!s.DelayBeforeUpdate.empty()) {
        std::uint32_t delay = delayBeforeUpdateSeconds(s.DelayBeforeUpdate);
        if (delay > 0) std::this_thread::sleep_for(std::chrono::seconds(delay));
    }
    // Every log line loads the message table afresh, so a language chosen by
    // this load already applies.
    logEnabled = s.loggingEnabled;

    // 5-8. The anti-virus folder, the intact program-list entries, the source.
    detectAntivirusFolder(s);
    if (!s.IncludeList.empty() && s.Destination[0]) dropIncludeListForOwnFolder(s);
    Str intact;
    readIntactEntries(s, intact);
    if (startup && !s.fileRead && s.Source[0] == 0) {
        Str first;
        listItem(first, 0, builtinSources, "|");
        storePath(s.Source, first.chars);
    }
    logLineLimit = s.LogLimited ? s.LogLimit : 0;

    int result = 1;
    bool waiting = false;
    if (s.Destination[0] == 0) {
        // 10. Nothing to update: one line, no failure, the tray state stays.
        logEvent(0, messageText(messageNoDestination), 0, nullptr);
    } else {
        // 11-12. Prepare and run the method.
        host.setLogPageBusy(true);
        fillNetContext(context, s);
        publishNetContext(&context);
        stopRequested = 0;
        setTrayState(TRAY_BUSY);
        result = runMethod(s);
        waiting = trayState() != TRAY_BUSY;

        // 13. Program list and distribution after success.
        host.closeProgressWindow();
        if (!waiting && !stopRequested && result) runProgramList(s, listedFiles, updatedFiles, intact);
        if (result && !waiting) result = distributeUpdate(context, s);
        if (stopRequested) result = 1;

        // 14-16. Outcome.
        host.setLogPageBusy(false);
        publishNetContext(nullptr);
        host.closeProgressWindow();
        if (newVersionFound)
            setTrayState(TRAY_NEW_VERSION);
        else if (!waiting)
            setTrayState(result ? TRAY_IDLE : TRAY_ERROR);
        if (!result) logEvent(0, messageText(messageUpdateFailed), 0, nullptr);
        restartUpdateTimer();
        host.checkSelfReplacement();
    }

    // 17-21. Timers, exit after the start-up update, clean-up.
    if (!waiting) stopRetryTimer();
    lastResult = result;
    lastWaiting = waiting;
    if (startup && s.Autostart && s.ExitAfterUpdate && !host.runningAsService() && !waiting)
        host.exitAfterStartupUpdate(result ? 0 : 1);
    updateRunning = 0;
    if (!waiting) host.hideMainWindow();
    listedFiles.release();
    updatedFiles.release();
    cycleSettings = nullptr;
    freeSettings(s);
    return result;
}

void startUpdate(bool startup) {
    if (updateRunning) return;
    char settingsFile[pathBufferSize];
    defaultSettingsFileName(settingsFile);
    if (!platform::fileExists(settingsFile) && !findSwitch("/GO", false, nullptr))
        cycleHost().openSettingsDialogFirstRun();
    std::lock_guard<std::mutex> guard(threadLock);
    if (updateRunning) return;
    if (updateThread.joinable()) updateThread.join();
    updateRunning = 1;
    updateThread = std::thread([startup] { runUpdateCycle(startup); });
}

void waitForUpdateThread() {
    std::lock_guard<std::mutex> guard(threadLock);
    if (updateThread.joinable()) updateThread.join();
}

void stopUpdate() {
    logEvent(0, messageText(messageStopped), 0, nullptr);
    stopRequested = 1;
    closeCurrentNetContext();
    stopProgramList();
}

int lastCycleResult() { return lastResult; }
bool lastCycleWaiting() { return lastWaiting; }
