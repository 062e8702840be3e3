#pragma once
#include <atomic>

// States of the tray icon; the cycle reads and sets them.
constexpr int TRAY_IDLE = 1;
constexpr int TRAY_BUSY = 2;
constexpr int TRAY_WAITING = 3;
constexpr int TRAY_ERROR = 4;
constexpr int TRAY_NEW_VERSION = 5;

// The current state (0 before anything set one).
int trayState();
// Stores the state and lets the program around the engine show it.
void setTrayState(int state);
