#pragma once

#include "core/Paths.h"
#include "core/Str.h"

// Process-wide values, set once at start-up and read everywhere afterwards.
extern char moduleFileName[pathBufferSize];  // full path of the executable
extern Str programArgumentsText;             // the command line after the program name
extern char configDirectory[pathBufferSize]; // "/dir:" folder with a final separator, or ""

// Fills moduleFileName and programArgumentsText from the process.
void initProcessValues();

// Stores the command line after the program's own name in programArgumentsText.
void programArguments();

// Looks for `name` (with its leading "/") after any "/" or "-" outside quotes in
// programArgumentsText, as a prefix, without regard to case unless `caseSensitive`.
// On a match stores a pointer just past the name in `after` (when given).
int findSwitch(const char* name, bool caseSensitive, const char** after);
// The same search over `text` (a command another instance passed on).
int findSwitchIn(const char* text, const char* name, bool caseSensitive, const char** after);

// Sets configDirectory from "/dir:" when it names an existing folder, else clears it.
void resolveConfigDirectory();
