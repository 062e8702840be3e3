/*
 * Turns a CycleStatus into "key=value" text and back, and reads and writes that text as the status
 * file. Writing goes from statusText to a whole-file replacement; reading takes a bounded amount,
 * splits it into lines and hands each key and value to take, which checks the value before storing
 * it. A refused value leaves its field at the default, so reading has no error result. A new field
 * needs both a line in statusText and a case in take.
 */
#include "update/engine/StatusFile.h"

#include <set>

#include "core/FileReplace.h"
#include "core/IsoTime.h"
#include "core/Str.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "settings/Settings.h"

namespace {

// Longer lines are nobody's honest status; the file is read only this far.
constexpr std::size_t lineLimit = 2048;
constexpr std::int32_t fileLimit = 64 * 1024;

// Indexed by CycleResult, so the order must match the enumerators; the loop in take also relies on
// there being five.
const char* const resultNames[] = {"success", "failure", "stopped", "waiting", "no-destination"};

std::string isoOrEmpty(const std::optional<platform::FileTime>& time) {
    return time ? formatIsoTime(*time, platform::utcOffsetMinutes(*time)) : std::string();
}

// A value goes on one line: no control characters.
std::string oneLine(const std::string& value) {
    // The unsigned cast spares UTF-8 bytes of 0x80 and up, which a signed char would make negative
    // and so turn into spaces.
    std::string out = value;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

bool parseCount(const std::string& value, std::uint64_t& out) {
    // Nineteen digits reach at most 9,999,999,999,999,999,999, below the 64-bit limit of about
    // 1.8e19, so the sum cannot overflow.
    if (value.empty() || value.size() > 19) return false;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    out = n;
    return true;
}

bool plainText(const std::string& value) {
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool isDay(const std::string& value) {
    // A day as the first ten characters of a moment.
    platform::FileTime ignored;
    // Adding midnight lets parseIsoTime judge the date: "2026-12-14" is tested as
    // "2026-12-14T00:00:00Z". The length test keeps out a longer text.
    return value.size() == 10 && parseIsoTime((value + "T00:00:00Z").c_str(), ignored);
}

// One key and its value; false when the value does not parse.
bool take(CycleStatus& s, const std::string& key, const std::string& value) {
    platform::FileTime time = 0;
    if (key == "last_attempt" || key == "last_success" || key == "bases_time") {
        if (!parseIsoTime(value.c_str(), time)) return false;
        (key == "last_attempt"   ? s.lastAttempt
         : key == "last_success" ? s.lastSuccess
                                 : s.basesTime) = time;
        return true;
    }
    if (key == "result") {
        for (int i = 0; i < 5; ++i)
            if (value == resultNames[i]) {
                s.result = static_cast<CycleResult>(i);
                return true;
            }
        return false;
    }
    if (key == "files") return parseCount(value, s.files);
    if (key == "bytes") return parseCount(value, s.bytes);
    if (key == "bases_age_days") {
        std::uint64_t days = 0;
        // The bound is checked while the number is unsigned, so the cast to a signed count cannot
        // change it.
        if (!parseCount(value, days) || days > 1000000) return false;
        s.basesAgeDays = static_cast<std::int64_t>(days);
        return true;
    }
    if (key == "stale") {
        if (value != "0" && value != "1") return false;
        s.stale = value == "1";
        return true;
    }
    if (key == "stale_logged") {
        if (!isDay(value)) return false;
        s.staleLogged = value;
        return true;
    }
    if (key == "source" || key == "version" || key == "last_error") {
        // Refuses what oneLine would have replaced, so text written by statusText passes here.
        if (!plainText(value)) return false;
        (key == "source" ? s.source : key == "version" ? s.version : s.lastError) = value;
        return true;
    }
    // "format" ends up here too: its number is not checked and the line is simply passed over.
    return false;
}

} // namespace

const char* resultName(CycleResult result) {
    return resultNames[static_cast<int>(result)];
}

std::string statusText(const CycleStatus& s) {
    std::string text = "format=1\n";
    auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        // Cleaning every value here keeps a line break inside, say, the last error from starting a
        // line that reads back as another key.
        text += oneLine(value);
        text += '\n';
    };
    line("last_attempt", isoOrEmpty(s.lastAttempt));
    line("last_success", isoOrEmpty(s.lastSuccess));
    line("result", s.result ? resultName(*s.result) : "");
    line("source", s.source);
    line("files", std::to_string(s.files));
    line("bytes", std::to_string(s.bytes));
    line("bases_time", isoOrEmpty(s.basesTime));
    line("bases_age_days", s.basesAgeDays ? std::to_string(*s.basesAgeDays) : "");
    line("stale", s.stale ? "1" : "0");
    line("version", s.version);
    line("last_error", s.lastError);
    line("stale_logged", s.staleLogged);
    return text;
}

void parseStatus(const std::string& text, CycleStatus& status) {
    std::set<std::string> seen;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        // A last line without LF still counts; position then lands past the end and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(position, end - position);
        position = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > lineLimit) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        std::string key = line.substr(0, equals);
        // The key is marked as seen before its value is looked at, so "files=x" followed by
        // "files=3" leaves files at 0.
        if (!seen.insert(key).second) continue;
        std::string value = line.substr(equals + 1);
        // An empty value means not known, which the field's default already says.
        if (value.empty()) continue;
        take(status, key, value);
    }
}

void statusFileName(PathBuffer& buffer) {
    configFileName(buffer, "Zolk.status");
}

CycleStatus readStatusFile() {
    char fileName[pathBufferSize];
    statusFileName(fileName);
    CycleStatus status;
    platform::File file;
    if (!file.openRead(fileName, platform::Share::readWrite)) return status;
    std::string text(static_cast<std::size_t>(fileLimit), '\0');
    std::size_t got = 0;
    // One read may return less than asked, so reading goes on until the buffer is full, the file
    // ends or a read fails; what came before a failure is still parsed.
    while (got < text.size()) {
        long long n = file.read(text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unused zero bytes, which would otherwise be parsed as part of the text.
    text.resize(got);
    parseStatus(text, status);
    return status;
}

bool writeStatusFile(const CycleStatus& status) {
    char fileName[pathBufferSize];
    statusFileName(fileName);
    std::string text = statusText(status);
    Str content = fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
    return writeFileReplacing(content, fileName, nullptr) != 0;
}
