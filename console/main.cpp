// zolk: the console front end. Runs update cycles headless with the same
// settings file and switches as zolk.exe:
//   zolk /GO [/dir:FOLDER] ...   one start-up update, exit code 0 success, 1 failure
//   zolk [/dir:FOLDER]           the start-up update when "Autostart" is set, then
//                                a cycle every "UpdateInterval" minutes while
//                                "AutoUpdate" is set, until SIGINT or SIGTERM.
//   zolk /rollback [/dir:FOLDER] puts the previous set of bases back and holds
//                                automatic updates; exit code 0 when rolled back
//   zolk --help | /?             the usage text, exit code 0
#include <chrono>
#include <cstdio>
#include <thread>

#include "console/ConsoleHost.h"
#include "console/Usage.h"
#include "core/CommandLine.h"
#include "platform/FileTime.h"
#include "platform/Process.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "settings/Settings.h"
#include "update/engine/BasesWatch.h"
#include "update/engine/UpdateEngine.h"
#include "update/engine/UpdateHold.h"

namespace {

// Waits for the running cycle, passing an interrupt on as a stop request. The
// cycle's end wakes the wait at once; the interrupt flag is looked at between.
void waitForCycle(UpdateEngine& engine) {
    bool stopSent = false;
    while (!engine.waitFor(50)) {
        if (platform::interruptRequested() && !stopSent) {
            engine.stop();
            stopSent = true;
        }
    }
    engine.wait();
}

// Sleeps up to `seconds`; false when interrupted.
bool sleepInterruptibly(long long seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (platform::interruptRequested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// After a cycle: the age of the bases against "StaleBasesDays" (the warning
// line goes to the log once a day, to stderr every time).
void watchBasesAge() {
    Settings settings;
    loadSettings(settings, 0, nullptr);
    BasesWatch watch = watchBases(settings, platform::currentFileTime());
    if (watch.age.stale)
        std::fprintf(stderr, "zolk: warning: the bases are %lld days old (StaleBasesDays=%d)\n",
                     static_cast<long long>(watch.age.days), staleBasesLimit(settings));
}

// Runs one cycle and its retries while it ends waiting for the Internet.
void runWithRetries(UpdateEngine& engine, ConsoleHost& host, bool startup) {
    for (;;) {
        engine.start(startup);
        waitForCycle(engine);
        watchBasesAge();
        if (!engine.lastWaiting() || platform::interruptRequested()) return;
        int delay = host.retryDelaySeconds();
        if (delay <= 0) return;
        std::fprintf(stderr, "zolk: retrying in %d s\n", delay);
        if (!sleepInterruptibly(delay)) return;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (usageRequested(argc, argv)) {
        printUsage(stdout);
        return 0;
    }
    if (versionRequested(argc, argv)) {
        printVersion(stdout);
        return 0;
    }
    platform::shareOneHeap();
    initProcessValues();
    resolveConfigDirectory();
    platform::catchInterrupts();

    ConsoleHost host(platform::errorStreamIsTerminal());
    UpdateEngine engine(host);
    // "/GO" runs a cycle at once: its file-state cache is taken in while the
    // program starts. Looks that a recovery below makes stale are not used.
    if (findSwitch("/GO", false, nullptr))
        engine.prepareCycle();
    else
        engine.readCacheAhead();
    // An install a cut left half done is finished before anything else.
    engine.recoverInstall();
    if (findSwitch("/ROLLBACK", false, nullptr))
        return engine.rollback() == RollbackResult::done ? 0 : 1;

    Settings settings;
    loadSettings(settings, 0, nullptr);
    bool autostart = settings.Autostart != 0;
    bool periodic = settings.AutoUpdate && settings.UpdateInterval > 0;
    long long interval = static_cast<long long>(settings.UpdateInterval) * 60;
    // /GO is an update the user asked for: it ends a rollback's hold.
    if (findSwitch("/GO", false, nullptr)) releaseUpdateHold();

    if (autostart && !updatesHeld()) {
        runWithRetries(engine, host, true);
        if (host.exitCode() >= 0) return host.exitCode();
    }
    while (periodic && !platform::interruptRequested()) {
        if (!sleepInterruptibly(interval)) break;
        if (!updatesHeld()) runWithRetries(engine, host, false);
    }
    return 0;
}
