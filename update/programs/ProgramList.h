#pragma once
#include <cstdint>

#include "core/Str.h"

struct Settings;

// The "[Zolk.lst]" lines of the installed update list whose files are already
// in place with the listed CRC-32, each followed by CR LF.
void readIntactEntries(const Settings& settings, Str& intact);

// Runs the program list "Zolk.lst" of the configuration folder after a
// successful update, block by block, recording each block's copies and
// deletions in the installed update list before the next block starts.
void runProgramList(Settings& settings, Str& listed, Str& updated, const Str& intact);

// Runs the block at `remaining` and moves it past the block's "===" line (to
// the end of the text when there is none). `limitSeconds` is the time limit of
// the programs started, `noBackup` whether the list's ".bak" must not be
// written any more. Returns the block's section text ("[Zolk.lst]" and its
// lines), empty when it produced none.
Str runListBlock(Settings& settings, const char*& remaining, std::uint32_t& limitSeconds,
                 Str& listed, Str& updated, const Str& intact, bool& noBackup);

// Any thread: ends the program list's run, terminating the program it waits for.
void stopProgramList();
