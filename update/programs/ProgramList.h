#pragma once
#include <cstdint>

#include "core/Str.h"

struct Settings;
class FileStateCache;
class UpdateLog;
namespace platform {
class ProgramRunner;
}

// The "[Zolk.lst]" lines of the installed update list whose files are already
// in place with the listed CRC-32, each followed by CR LF. The CRCs come
// through `states` when given.
void readIntactEntries(const Settings& settings, Str& intact, FileStateCache* states = nullptr);

// Runs the program list "Zolk.lst" of the configuration folder after a
// successful update, block by block, recording each block's copies and
// deletions in the installed update list before the next block starts. Its
// programs run through `runner`, which a stop from another thread ends (the
// run then ends too); its copies are logged to `log`.
void runProgramList(Settings& settings, platform::ProgramRunner& runner, UpdateLog& log,
                    Str& listed, Str& updated, const Str& intact);

// Runs the block at `remaining` and moves it past the block's "===" line (to
// the end of the text when there is none). `limitSeconds` is the time limit of
// the programs started, `noBackup` whether the list's ".bak" must not be
// written any more. Returns the block's section text ("[Zolk.lst]" and its
// lines), empty when it produced none.
Str runListBlock(Settings& settings, platform::ProgramRunner& runner, UpdateLog& log,
                 const char*& remaining, std::uint32_t& limitSeconds, Str& listed, Str& updated,
                 const Str& intact, bool& noBackup);
