#pragma once
#include <atomic>
#include <cstdint>

#include "core/Paths.h"
#include "core/Str.h"
#include "update/log/LogLine.h"
#include "update/log/MessageTable.h"

// The update log: "Zolk.log" beside the settings file, cp1251 text, one line
// per event, each ended by CR LF, oldest first.

// Set by the update cycle: whether lines are written at all (off until the
// first cycle), and how many lines the file keeps (0: no limit).
extern std::atomic<bool> logEnabled;
extern std::atomic<int> logLineLimit;
// Set by a stop right after its own line, so the stopped cycle adds no more
// lines; cleared when the next cycle's method starts.
extern std::atomic<bool> logStopped;

// The log file: the settings file's name with "ini" replaced by "log".
void logFileName(PathBuffer& buffer);

// Builds a line of `kind` (see LogLine.h) with the current message table and
// time, and appends it with logLineLimit, unless logging is off or logStopped
// is set. The stop itself is logged before logStopped is set, so it is the
// last line of its cycle.
void logEvent(LogKind kind, const char* text, std::uint32_t number, const char* location);
void logEvent(LogKind kind, const Str& text, std::uint32_t number, const char* location);

// Rewrites the log file: drops the oldest lines so that, with the new line,
// at most `limit` lines remain (0: no limit; without a line the file is cut to
// `limit` lines), then adds `line` and CR LF at the end, or in front with
// `prepend`. A file that cannot be read counts as empty (without a line
// nothing happens then). Calls run one at a time. Returns true when the file
// was written.
bool appendLogLine(const char* line, int limit, bool prepend);

// The settings dialog's log page mirrors every change while it is open: it
// installs a function here that trims its list to `limit` lines and adds the
// line (null: none) at the end, or in front with `prepend`. Called after the
// file is written, outside the writers' turn-taking, on the thread that
// logged. Null removes it.
using LogPageMirror = void (*)(const char* line, int limit, bool prepend);
void setLogPageMirror(LogPageMirror mirror);
