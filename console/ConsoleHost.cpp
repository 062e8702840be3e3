#include "console/ConsoleHost.h"

#include <cstdio>

void ConsoleHost::stateChanged(TrayState state) {
    const char* text = nullptr;
    switch (state) {
    case TrayState::idle:
        text = "zolk: update finished";
        break;
    case TrayState::busy:
        text = "zolk: updating";
        break;
    case TrayState::waiting:
        text = "zolk: waiting for the Internet";
        break;
    case TrayState::error:
        text = "zolk: update failed";
        break;
    case TrayState::newVersion:
        text = "zolk: the update list announces a new anti-virus version";
        break;
    case TrayState::none:
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}

void ConsoleHost::retryIn(int seconds, RetryKind) {
    retryDelay_ = seconds;
}

void ConsoleHost::cycleEnded(const CycleOutcome& outcome) {
    if (!outcome.waiting) retryDelay_ = 0;
    if (outcome.exitCode >= 0) exitCode_ = outcome.exitCode;
}
