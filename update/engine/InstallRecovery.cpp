/*
 * Settles an install that was cut short and rolls back the last installed set, reporting each
 * outcome as a log line. The public entries load their own settings and find the anti-virus folder
 * first, since they run outside a cycle. The set functions do the file work; this code maps their
 * results to texts and return values.
 */
#include <string>

#include "settings/Settings.h"
#include "update/cycle/AntivirusDetection.h"
#include "update/engine/UpdateEngine.h"
#include "update/engine/UpdateHold.h"
#include "update/log/Log.h"
#include "update/methods/InstallTexts.h"
#include "update/methods/SetCommit.h"

namespace {

void logText(UpdateLog& log, InstallText text, const std::string& tail = std::string()) {
    std::string line = installText(text) + tail;
    log.event(LogKind::text, line.c_str(), 0, nullptr);
}

} // namespace

bool UpdateEngine::loadForInstall(Settings& s) {
    // The log is set up from the settings before any caller writes a line to it.
    loadSettings(s, 0, nullptr);
    log_.setEnabled(s.loggingEnabled != 0);
    log_.setLineLimit(s.LogLimited ? s.LogLimit : 0);
    detectAntivirusFolder(s);
    return s.Destination[0] != 0;
}

// Has no running_ test, because runCycle calls it with that flag already set.
void UpdateEngine::recoverInstall(const char* folder) {
    switch (recoverSet(folder)) {
    case SetRecovered::nothing:
        break;
    case SetRecovered::completed:
        logText(log_, InstallText::recovered);
        break;
    case SetRecovered::undone:
        logText(log_, InstallText::recoveryUndone);
        break;
    case SetRecovered::refused:
        logText(log_, InstallText::journalRefused);
        break;
    case SetRecovered::stuck:
        logText(log_, InstallText::leftForRestart);
        break;
    }
}

void UpdateEngine::recoverInstall() {
    if (running_) return;
    Settings s;
    if (loadForInstall(s)) recoverInstall(s.Destination);
}

// Leaves the log's settings alone, unlike loadForInstall, so asking has no effect on logging.
bool UpdateEngine::canRollBack() {
    Settings s;
    loadSettings(s, 0, nullptr);
    detectAntivirusFolder(s);
    return s.Destination[0] && ::canRollBack(s.Destination);
}

RollbackResult UpdateEngine::rollback() {
    if (running_) return RollbackResult::busy;
    Settings s;
    if (!loadForInstall(s)) {
        logText(log_, InstallText::nothingToRollBack);
        return RollbackResult::nothing;
    }
    // An interrupted commit is dealt with before the rollback, so the two do not work on a
    // half-replaced set.
    recoverInstall(s.Destination);
    int restored = 0;
    switch (rollBackSet(s.Destination, restored)) {
    case SetRolledBack::done:
        logText(log_, InstallText::rolledBack, std::to_string(restored));
        // Updates are held only after a completed rollback; the other outcomes leave them as they
        // were.
        holdUpdates();
        logText(log_, InstallText::updatesHeld);
        return RollbackResult::done;
    case SetRolledBack::nothing:
        logText(log_, InstallText::nothingToRollBack);
        return RollbackResult::nothing;
    case SetRolledBack::failed:
        break;
    }
    logText(log_, InstallText::rollBackFailed);
    return RollbackResult::failed;
}
