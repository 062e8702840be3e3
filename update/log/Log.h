#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "core/Str.h"
#include "update/log/LogLine.h"
#include "update/log/MessageTable.h"

// The update log: "Zolk.log" beside the settings file, cp1251 text, one line
// per event, each ended by CR LF, oldest first.

// The log as the cycles of one engine write it, with the switches each cycle
// sets: whether lines are written at all (off until the first cycle), how many
// lines the file keeps (0: no limit), and whether a stop has ended the
// stopped cycle's lines.
//
// Threads: the update thread sets the switches and writes the cycle's lines;
// a stop on the window thread writes its own line and then sets `stopped`.
// Each switch is one word, written by one side at a time.
class UpdateLog {
  public:
    // Builds a line of `kind` (see LogLine.h) with the current message table
    // and time, and appends it with the line limit, unless logging is off or
    // a stop has come. The stop itself is logged before `stopped` is set, so
    // it is the last line of its cycle.
    void event(LogKind kind, const char* text, std::uint32_t number, const char* location);
    void event(LogKind kind, const Str& text, std::uint32_t number, const char* location);

    // A text line that tells of a failure: logged as `event` does and kept as
    // the cycle's failure line. With `keepEarlier` an earlier failure line of
    // the cycle stays (it says more than a closing summary does).
    void failure(const Str& text, bool keepEarlier);

    // The last line of a failure kind (cannot fetch, wrong CRC, cannot
    // connect, missing, cannot deliver, no unzip library) or a `failure` line
    // since the last clearFailure, as the log has it or would have it with
    // logging on; "" when none.
    std::string lastFailure() const;
    void clearFailure();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setLineLimit(int limit) { lineLimit_ = limit; }
    // Set by a stop right after its own line; cleared when the next cycle's
    // method starts.
    void setStopped(bool stopped) { stopped_ = stopped; }

    // Lines logged from holdLines until writeHeldLines, by either thread,
    // are kept in their order and then written to the file together (one
    // opening of it for a commit's thousands of lines), as the same lines
    // one by one would have left it. The update thread holds and writes.
    void holdLines();
    void writeHeldLines();

  private:
    // Builds the line; keeps it as the failure line when `failed` (unless
    // `keepEarlier` and one is kept); appends it when the switches allow.
    void write(LogKind kind, const char* text, std::uint32_t number, const char* location,
               bool failed, bool keepEarlier);

    std::atomic<bool> enabled_{false};
    std::atomic<int> lineLimit_{0};
    std::atomic<bool> stopped_{false};
    // The update thread keeps it; a front end may read it (lastFailure).
    mutable std::mutex failureLock_;
    std::string failure_;
    // The lines held and whether lines are held, under heldLock_, which is
    // also kept while they are written, so that a line of the other thread
    // comes after them.
    std::mutex heldLock_;
    bool holding_ = false;
    std::vector<std::string> held_;
};

// Holds the lines of `log` for the scope (UpdateLog::holdLines).
class HeldLogLines {
  public:
    explicit HeldLogLines(UpdateLog& log) : log_(log) { log_.holdLines(); }
    ~HeldLogLines() { log_.writeHeldLines(); }
    HeldLogLines(const HeldLogLines&) = delete;
    HeldLogLines& operator=(const HeldLogLines&) = delete;

  private:
    UpdateLog& log_;
};

// Builds a line as UpdateLog::event does and appends it with `limit`, whatever
// any cycle's switches say: for a line written outside a cycle.
void logEventNow(LogKind kind, const char* text, std::uint32_t number, const char* location,
                 int limit);

// The log file: the settings file's name with "ini" replaced by "log".
void logFileName(PathBuffer& buffer);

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
