#pragma once
#include <windows.h>

class UpdateEngine;

// The main window's state. Window thread only. runApplication owns the one
// instance while the main window exists; the functions below act on it.
struct MainWindowState {
    MainWindowState();
    ~MainWindowState();
    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    UpdateEngine* engine = nullptr;
    // The parameter of the last started cycle, for a start from another
    // instance.
    bool lastStartup = false;
    POINT cursorAtIcon{};
    UINT taskbarCreated = 0;
    bool firstMessage = true;
};

// Messages of the main window.
constexpr unsigned MSG_START_UPDATE = 1126;     // wParam: 1 start-up update
constexpr unsigned MSG_INSTANCE_COMMAND = 1129; // another instance's command waits in the block
constexpr unsigned MSG_INSTANCE_SIGNAL = 1130;  // sent by the control-channel listener

// Registers the class "Zolk" and creates the hidden main window (mainWindow)
// that drives `engine` (whose events go to WindowEvents). False when
// the window cannot be created.
bool createMainWindow(UpdateEngine& engine);
void destroyMainWindow();

// Starts a cycle unless one runs or a rollback holds automatic updates;
// `startup` marks the start-up update.
void startUpdate(bool startup);
// The user's own update: ends a rollback's hold, then starts a cycle.
void startManualUpdate();
// Puts the previous set of bases back (unless a cycle runs) and holds
// automatic updates.
void rollBackUpdate();
// Ends a wait for the Internet and stops a running cycle.
void stopUpdate();
// Asks the main window to quit: stops a running cycle, then ends the loop.
void sendQuit();
// Minimises and hides the main window (NT family only).
void hideMainWindow();
