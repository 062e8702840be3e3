#include "console/ConsoleHost.h"

#include <cstdio>

#include "update/TrayState.h"

void ConsoleHost::showTrayState(int state) {
    const char* text = nullptr;
    switch (state) {
    case TRAY_IDLE: text = "zolk: update finished"; break;
    case TRAY_BUSY: text = "zolk: updating"; break;
    case TRAY_WAITING: text = "zolk: waiting for the Internet"; break;
    case TRAY_ERROR: text = "zolk: update failed"; break;
    case TRAY_NEW_VERSION: text = "zolk: the update list announces a new anti-virus version"; break;
    default: return;
    }
    std::fprintf(stderr, "%s\n", text);
}

void ConsoleHost::exitAfterStartupUpdate(int code) { exitCode_ = code; }

void ConsoleHost::armRetryTimer(int, int seconds) { retryDelay_ = seconds; }
