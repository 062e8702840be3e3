#include "update/log/Log.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"

namespace {

// The stop line comes from the window thread while the update thread may be
// logging; each call rewrites the whole file, so they take turns.
std::mutex logLock;
std::atomic<LogPageMirror> logPageMirror{nullptr};

// Index just past the `lines`-th CR LF of `text`.
std::int32_t afterLines(const Str& text, std::int32_t lines) {
    std::int32_t position = 0;
    for (std::int32_t i = 0; i < lines; ++i) {
        Str rest = text.substring(position, -1, false);
        std::int32_t end = rest.find("\r\n", 2);
        if (end < 0) return text.length;
        position += end + 2;
    }
    return position;
}

std::int32_t countLines(const Str& text) {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i + 1 < text.length; ++i) {
        if (text.chars[i] == '\r' && text.chars[i + 1] == '\n') ++count;
    }
    return count;
}

// Adds `bytes` at the end of the file (made when missing).
bool appendToEnd(const char* fileName, const std::string& bytes) {
    platform::File file;
    std::uint64_t size = 0;
    return file.openReadWrite(fileName, true, platform::Share::read) && file.size(size) &&
           file.seek(size) && file.write(bytes.data(), bytes.size());
}

// Reads, limits, extends and writes the log file; true when it was written.
bool rewriteLog(const char* line, int limit, bool prepend) {
    char fileName[pathBufferSize];
    logFileName(fileName);
    // Without a limit a new last line is only appended: rewriting the whole
    // file for every line makes a cycle's logging grow with the square of it.
    if (line && limit == 0 && !prepend) return appendToEnd(fileName, std::string(line) + "\r\n");
    Str text;
    if (!text.readFile(fileName) && !line) return false;
    if (limit != 0) {
        std::int32_t effective = line ? limit : limit + 1;
        std::int32_t count = countLines(text);
        if (count >= effective) {
            std::int32_t drop = count - effective + 1;
            if (drop > count) drop = count;
            text = text.substring(afterLines(text, drop), -1, true);
        }
    }
    if (line) {
        if (prepend) {
            Str front = fromText(line, true);
            front.appendText("\r\n");
            front.appendStr(text);
            text = std::move(front);
        } else {
            text.appendText(line);
            text.appendText("\r\n");
        }
    }
    return text.writeFile(fileName) != 0;
}

// Appends every line of `lines` (each ended by CR LF here) and then keeps the
// last `limit` lines (0: all; below 1 the last, as rewriteLog keeps the new
// line whatever the limit): the file as one append per line leaves it.
bool rewriteLogLines(const std::vector<std::string>& lines, int limit) {
    char fileName[pathBufferSize];
    logFileName(fileName);
    std::string added;
    for (const std::string& line : lines) {
        added += line;
        added += "\r\n";
    }
    if (limit == 0) return appendToEnd(fileName, added);
    std::int32_t keep = limit < 1 ? 1 : limit;
    Str text;
    text.readFile(fileName);
    text.append(added.data(), static_cast<std::int32_t>(added.size()));
    std::int32_t count = countLines(text);
    if (count > keep) text = text.substring(afterLines(text, count - keep), -1, true);
    return text.writeFile(fileName) != 0;
}

} // namespace

void logFileName(PathBuffer& buffer) {
    defaultSettingsFileName(buffer);
    std::size_t n = std::strlen(buffer);
    if (n >= 3) std::memcpy(buffer + n - 3, "log", 3);
}

bool appendLogLine(const char* line, int limit, bool prepend) {
    bool written;
    {
        std::lock_guard<std::mutex> guard(logLock);
        written = rewriteLog(line, limit, prepend);
    }
    // Outside the lock: a page that hands the change to its own window thread
    // must not wait for a thread that waits for the lock.
    if (LogPageMirror mirror = logPageMirror.load()) mirror(line, limit, prepend);
    return written;
}

void setLogPageMirror(LogPageMirror mirror) {
    logPageMirror.store(mirror);
}

void logEventNow(LogKind kind, const char* text, std::uint32_t number, const char* location,
                 int limit) {
    MessageTable messages;
    loadMessageTable(messages);
    char line[logLineSize];
    buildLogLine(line, kind, text, number, location, messages, platform::localTimeNow());
    appendLogLine(line, limit, false);
}

namespace {

bool failureKind(LogKind kind) {
    switch (kind) {
    case LogKind::fetchFailed:
    case LogKind::crcError:
    case LogKind::connectFailed:
    case LogKind::notFound:
    case LogKind::deliveryFailed:
    case LogKind::noUnzipLibrary:
        return true;
    default:
        return false;
    }
}

} // namespace

void UpdateLog::write(LogKind kind, const char* text, std::uint32_t number, const char* location,
                      bool failed, bool keepEarlier) {
    // Nothing after a stop counts: its lines are not written either.
    if (stopped_) return;
    bool append = enabled_;
    if (!append && !failed) return;
    MessageTable messages;
    loadMessageTable(messages);
    char line[logLineSize];
    buildLogLine(line, kind, text, number, location, messages, platform::localTimeNow());
    if (failed) {
        std::lock_guard<std::mutex> guard(failureLock_);
        if (!keepEarlier || failure_.empty()) failure_ = line;
    }
    if (!append) return;
    {
        std::lock_guard<std::mutex> guard(heldLock_);
        if (holding_) {
            held_.emplace_back(line);
            return;
        }
    }
    appendLogLine(line, lineLimit_, false);
}

void UpdateLog::holdLines() {
    std::lock_guard<std::mutex> guard(heldLock_);
    holding_ = true;
}

void UpdateLog::writeHeldLines() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(heldLock_);
        holding_ = false;
        lines.swap(held_);
        if (lines.empty()) return;
        std::lock_guard<std::mutex> file(logLock);
        rewriteLogLines(lines, lineLimit_);
    }
    // Outside both locks, as appendLogLine calls it.
    if (LogPageMirror mirror = logPageMirror.load())
        for (const std::string& line : lines)
            mirror(line.c_str(), lineLimit_, false);
}

void UpdateLog::event(LogKind kind, const char* text, std::uint32_t number, const char* location) {
    write(kind, text, number, location, failureKind(kind), false);
}

void UpdateLog::event(LogKind kind, const Str& text, std::uint32_t number, const char* location) {
    event(kind, text.chars, number, location);
}

void UpdateLog::failure(const Str& text, bool keepEarlier) {
    write(LogKind::text, text.chars, 0, nullptr, true, keepEarlier);
}

std::string UpdateLog::lastFailure() const {
    std::lock_guard<std::mutex> guard(failureLock_);
    return failure_;
}

void UpdateLog::clearFailure() {
    std::lock_guard<std::mutex> guard(failureLock_);
    failure_.clear();
}
