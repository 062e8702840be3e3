#pragma once

// Replacing the program by a newer copy delivered as "Zolk.upd" in the
// anti-virus folder. The running program starts the copy and quits; the copy
// (named "*.upd") overwrites the old program file and starts it again.

// The name a failed replacement gives "Zolk.upd" in the anti-virus folder.
inline constexpr const char* failedUpdateName = "Zolk.upd.failed";
// How long the copy waits for the program that started it to end.
inline constexpr unsigned starterWaitMilliseconds = 30000;

// For a process whose own file name ends in "upd": does the copy's part and
// returns the exit code (0 when the old program was replaced and restarted).
// It waits for the program that started it to end, then overwrites that
// program's file. Replaced or not, it starts the program again with the
// command it was given; when the file could not be written, it logs why and
// renames Zolk.upd (failedUpdateName), so the next start does not try again.
// -1 for any other process.
int replaceOldProgram();

// Starts "Zolk.upd" when it is a newer copy of this program: a private copy of
// it, checked and started while nobody can change it. A signed program starts
// only a copy whose signature verifies with the same signer; an unsigned one
// only when the settings allow it ("AllowUnsignedUpd=1"). True when it was
// started: the caller then quits, and the copy starts the program again with
// the same command line.
bool startNewerCopy();

// After an update cycle: starts a newer copy and asks the main window to quit.
void checkSelfReplacement();
