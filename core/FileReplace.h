#pragma once
#include "core/Str.h"
#include "platform/FileTime.h"

// Writes `text` to `fileName` + ".Zolk", through to the disk, and moves it over
// `fileName` in one step, so that a crash leaves the old file or the new one,
// never a torn one. With `time` the file gets it as all three of its times.
// 1 on success; on failure the temporary file is removed.
int writeFileReplacing(const Str& text, const char* fileName, const platform::FileTime* time);

// Copies `from` to `to` + ".Zolk" and moves that over `to` in one step. 1 on
// success; on failure the temporary file is removed and `to` is unchanged.
int copyFileReplacing(const char* from, const char* to);
