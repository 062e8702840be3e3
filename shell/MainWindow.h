#pragma once
#include <windows.h>

class UpdateEngine;

// Messages of the main window.
constexpr unsigned MSG_START_UPDATE = 1126;     // wParam: 1 start-up update
constexpr unsigned MSG_INSTANCE_COMMAND = 1129; // wParam: command 0-3 of another instance
constexpr unsigned MSG_INSTANCE_SIGNAL = 1130;  // sent by the control-channel listener

// Registers the class "Zolk" and creates the hidden main window (mainWindow)
// that drives `engine` (whose events go to WindowEvents). False when
// the window cannot be created.
bool createMainWindow(UpdateEngine& engine);
void destroyMainWindow();

// Starts a cycle unless one runs; `startup` marks the start-up update.
void startUpdate(bool startup);
// Ends a wait for the Internet and stops a running cycle.
void stopUpdate();
// Asks the main window to quit: stops a running cycle, then ends the loop.
void sendQuit();
// Minimises and hides the main window (NT family only).
void hideMainWindow();
