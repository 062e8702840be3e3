#include "update/engine/UpdateCycle.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "core/CommandLine.h"
#include "core/Lines.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "net/NetContext.h"
#include "platform/FileTime.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/AntivirusDetection.h"
#include "update/cycle/ArchivePrefix.h"
#include "update/cycle/BuiltinSources.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/CycleFileStates.h"
#include "update/cycle/CycleNetContext.h"
#include "update/cycle/FolderIdentity.h"
#include "update/cycle/UpdateMethods.h"
#include "update/engine/BasesWatch.h"
#include "update/engine/Distribution.h"
#include "update/engine/StatusFile.h"
#include "update/engine/UpdateEngine.h"
#include "update/log/Log.h"
#include "update/programs/ProgramList.h"

namespace {

// "IncludeList" admits extra files into other folders, never into the installed
// anti-virus's own folder: drop it when `Destination` is that folder.
void dropIncludeListForOwnFolder(Settings& s) {
    Settings registryOnly;
    detectAntivirusFolder(registryOnly);
    if (registryOnly.Destination[0] && sameFolder(registryOnly.Destination, s.Destination))
        s.IncludeList.release();
}

bool runMethod(Cycle& cycle) {
    Settings& s = cycle.settings;
    if (s.Source[0] == 0 && s.UseMethod == 0) return true;
    UpdateMethods& methods = cycle.engine.methods();
    // Only the network list method unpacks, also as a mirror list's: the
    // archive and folder methods do not load the library at all.
    bool result;
    bool composed = false;
    if (s.UseMethod) {
        methods.loadUnpacker(cycle);
        result = methods.mirrorListUpdate(cycle, s);
    } else if (parseArchivePrefix(s, composed)) {
        result = methods.runArchiveUpdate(cycle, s, composed);
    } else if (looksLikeUrl(s.Source)) {
        methods.loadUnpacker(cycle);
        result = methods.networkListUpdate(cycle, s, false);
    } else {
        result = methods.folderListUpdate(cycle, s, false, false);
    }
    methods.unloadUnpacker(cycle);
    return result;
}

} // namespace

std::uint32_t delayBeforeUpdateSeconds(const Str& value) {
    std::uint32_t seconds = 0;
    parseNumber(value.chars, seconds, 10);
    return seconds > 60 ? 60 : seconds;
}

// Lets the engine's stop reach the cycle while it exists.
class CycleAttachment {
  public:
    CycleAttachment(UpdateEngine& engine, Cycle& cycle) : engine_(engine) {
        engine_.attach(&cycle);
    }
    ~CycleAttachment() { engine_.attach(nullptr); }
    CycleAttachment(const CycleAttachment&) = delete;
    CycleAttachment& operator=(const CycleAttachment&) = delete;

  private:
    UpdateEngine& engine_;
};

bool UpdateEngine::runCycle(bool startup) {
    // The cycle's own state.
    running_ = true;
    Cycle cycle(*this, startup);
    Settings& s = cycle.settings;
    CycleAttachment attachment(*this, cycle);
    {
        // An earlier cycle's stop silences that cycle only.
        std::lock_guard<std::mutex> guard(cycleLock_);
        log_.setStopped(stopAsked_.load());
    }

    // The cycle ends by reading the status file: on a cold disk it is read
    // meanwhile.
    PathBuffer status;
    statusFileName(status);
    platform::readAhead(status);

    // Settings, the delay before the update, the log.
    loadSettings(s, 0, nullptr);
    if (!s.DelayBeforeUpdate.empty()) {
        // In short steps, so that a stop ends the wait.
        auto until = std::chrono::steady_clock::now() +
                     std::chrono::seconds(delayBeforeUpdateSeconds(s.DelayBeforeUpdate));
        while (!stopAsked_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Every log line loads the message table afresh, so a language chosen by
    // this load already applies.
    log_.setEnabled(s.loggingEnabled != 0);
    log_.clearFailure();

    // The anti-virus folder, the intact program-list entries, the source.
    detectAntivirusFolder(s);
    // A commit a cut left behind comes first (one existence test when none).
    if (s.Destination[0]) recoverInstall(s.Destination);
    if (!s.IncludeList.empty() && s.Destination[0]) dropIncludeListForOwnFolder(s);
    openFileStates(cycle.fileStates, s);
    Str intact;
    readIntactEntries(s, intact, &cycle.fileStates);
    if (startup && !s.fileRead && s.Source[0] == 0) {
        Str first;
        listItem(first, 0, builtinSources, "|");
        storePath(s.Source, first.chars);
    }
    log_.setLineLimit(s.LogLimited ? s.LogLimit : 0);

    bool result = true;
    bool waiting = false;
    CycleOutcome outcome;
    // For the status file: the anti-virus folder and the source the method
    // used (the distribution puts each destination into the settings).
    CycleRecord record;
    record.folder = s.Destination;
    if (s.Destination[0] == 0) {
        // Nothing to update: one line, no failure, the tray state stays.
        log_.failure(messageText(message::noDestination), false);
        record.result = CycleResult::noDestination;
    } else {
        // Prepare and run the method, unless the user has already
        // stopped this cycle: then it ends as a stopped one does, and
        // nothing is logged after the stop's own line.
        fillNetContext(cycle.net, s);
        {
            // A stop meanwhile is kept, never overwritten.
            std::lock_guard<std::mutex> guard(cycleLock_);
            if (stopAsked_) cycle.stopRequested = true;
            log_.setStopped(cycle.stopRequested.load());
        }
        cycle.setTrayState(TrayState::busy);
        result = cycle.stopRequested || runMethod(cycle);
        // The mirror's kept HTTP connection is not held open while programs
        // run; the distribution opens what it needs (FTP keeps its logon).
        cycle.net.http.connection.close();
        waiting = trayState() != TrayState::busy;
        record.source = stripCredentials(s.Source).text();

        // Program list and distribution after success.
        events_.methodEnded();
        if (!waiting && !cycle.stopRequested && result)
            runProgramList(s, programs_, log_, cycle.listedFiles, cycle.updatedFiles, intact);
        if (result && !waiting) result = distributeUpdate(cycle, s);
        if (cycle.stopRequested) result = true;

        // The outcome: tray state and the failure line.
        if (cycle.newVersionFound)
            cycle.setTrayState(TrayState::newVersion);
        else if (!waiting)
            cycle.setTrayState(result ? TrayState::idle : TrayState::error);
        if (!result) log_.failure(messageText(message::updateFailed), true);
        outcome.methodRan = true;
        record.result = waiting               ? CycleResult::waiting
                        : cycle.stopRequested ? CycleResult::stopped
                        : result              ? CycleResult::success
                                              : CycleResult::failure;
    }
    record.updatedFiles = std::string(cycle.updatedFiles.text() ? cycle.updatedFiles.text() : "");
    record.lastError = log_.lastFailure();
    recordCycleStatus(record, s, platform::currentFileTime());

    cycle.fileStates.save();

    // Result for the timers, exit after the start-up update, clean-up.
    lastResult_ = result;
    lastWaiting_ = waiting;
    outcome.success = result;
    outcome.waiting = waiting;
    if (startup && s.Autostart && s.ExitAfterUpdate && !service_ && !waiting)
        outcome.exitCode = result ? 0 : 1;
    stopAsked_ = false; // taken by this cycle; the next starts afresh
    // No longer running once the end is told: a front end that ends the
    // program on hearing it must not take the cycle for one still to stop.
    running_ = false;
    events_.cycleEnded(outcome);
    return result;
}

bool firstRunWithoutSettings() {
    char settingsFile[pathBufferSize];
    defaultSettingsFileName(settingsFile);
    return !platform::fileExists(settingsFile) && !findSwitch("/GO", false, nullptr);
}
