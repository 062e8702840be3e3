#pragma once

#include "core/Str.h"

// Pointer just after the last "\" (or, with none, the last "/"), else the whole text.
const char* fileNamePart(const char* path);
// Pointer just after the last "." of the file name part, or to the terminator.
const char* extensionPart(const char* path);
// Text between `start` and `end` markers (either may be null); see the notes in
// the implementation. Returns null and leaves `out` alone when a marker is absent.
const char* between(Str& out, const char* text, const char* start, const char* end);
