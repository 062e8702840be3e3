/*
 * Keeps the tray state in an atomic, stored before the host shows it.
 */
#include "update/TrayState.h"

#include "update/CycleHost.h"

namespace {
std::atomic<int> currentTrayState{0};
}

int trayState() { return currentTrayState.load(); }

void setTrayState(int state) {
    currentTrayState.store(state);
    cycleHost().showTrayState(state);
}
