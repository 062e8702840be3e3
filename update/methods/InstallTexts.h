#pragma once
#include <string>

// The log texts of staging, committing and rolling back the installed set
// (string table 1160-1169).
enum class InstallText {
    rolledBack = 1160, // followed by the number of files
    nothingToRollBack = 1161,
    noRoom = 1162,         // followed by the missing kilobytes
    notInstalled = 1163,   // a file could not be replaced; nothing changed
    leftForRestart = 1164, // the commit could be neither finished nor undone
    recovered = 1165,
    recoveryUndone = 1166,
    journalRefused = 1167,
    updatesHeld = 1168,
    rollBackFailed = 1169,
};

// The text in the active language.
std::string installText(InstallText text);
