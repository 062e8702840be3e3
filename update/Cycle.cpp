/*
 * Owns the settings of one cycle from construction to destruction and passes its events and tray
 * states on to the engine.
 */
#include "update/Cycle.h"

#include "update/UpdateEngine.h"

Cycle::Cycle(UpdateEngine& owner, bool isStartup) : engine(owner), startup(isStartup) {
    initSettings(settings);
}

Cycle::~Cycle() {
    freeSettings(settings);
}

CycleEvents& Cycle::events() {
    return engine.events();
}

void Cycle::setTrayState(TrayState state) {
    engine.setTrayState(state);
}

// False tells the caller that a retry has been announced; the startup flag decides which delay and
// kind are used.
bool Cycle::waitForInternet(bool available) {
    if (available) return true;
    int delay = engine.takeRetryDelay(startup);
    events().retryIn(delay, startup ? RetryKind::startup : RetryKind::other);
    setTrayState(TrayState::waiting);
    return false;
}

void Cycle::progress(ProgressKind kind, const char* text, const char* extra) {
    events().progressMessage({kind, text ? text : "", extra ? extra : ""});
}
