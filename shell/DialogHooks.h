#pragma once
#include <windows.h>

// What the progress window and the settings dialog need from the program
// around them. The main window fills these in at start-up; a setup client
// fills in only what it has. Unset hooks do nothing.
struct DialogHooks {
    // The owner of the settings sheet (the hidden main window), or none.
    HWND mainWindow = nullptr;
    // Running as a service or as its setup client: no start-up shortcut, no
    // exit after the start-up update, no "Выход из Zolk".
    bool serviceMode = false;
    // 0 only for a service without desktop interaction: no windows at all.
    bool interactive = true;
    // After a page saved: the start-up shortcut, the update timer and (with
    // `iconChanged`) the tray icon take the new settings.
    void (*applySettings)(bool startup, bool iconChanged) = nullptr;
    // The tray tip takes the texts of the current language.
    void (*refreshTray)() = nullptr;
    // Whether an update cycle runs.
    bool (*updateRunning)() = nullptr;
    // Ends the program as the tray menu's exit does.
    void (*quitProgram)() = nullptr;
};

// Set once by the window thread before any dialog opens.
void setDialogHooks(const DialogHooks& hooks);
const DialogHooks& dialogHooks();
