#pragma once

// Creates ("Boot" set) or deletes the shortcut in the user's Startup folder
// that starts this program with its configuration folder.
void maintainStartupShortcut(bool boot);
