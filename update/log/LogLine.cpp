/*
 * Puts together one log line in a caller's buffer: buildLogLine writes the date and time first,
 * then a LineWriter goes on from their terminator and appends the name, message fragments and
 * location that the kind calls for. The location goes through stripCredentials before the kind is
 * looked at. Text that exceeds the buffer is cut, and the result stays terminated.
 */
#include "update/log/LogLine.h"

#include <cstdio>
#include <cstring>

#include "core/Paths.h"

namespace {

// Appends to a fixed buffer, cutting what does not fit.
class LineWriter {
  public:
    LineWriter(char* buffer, int size) : buffer_(buffer), size_(size) { buffer_[0] = 0; }

    LineWriter& operator<<(const char* text) {
        // A null text adds nothing, so a line with an absent part still gets its other parts.
        if (!text) return *this;
        // One byte stays reserved for the terminator. After a 22-character time stamp the writer
        // holds 238 bytes, so 237 characters fit and the line ends at 259.
        std::size_t room = static_cast<std::size_t>(size_ - 1 - used_);
        std::size_t n = std::strlen(text);
        if (n > room) n = room;
        std::memcpy(buffer_ + used_, text, n);
        used_ += static_cast<int>(n);
        buffer_[used_] = 0;
        return *this;
    }

  private:
    char* buffer_;
    int size_;
    int used_ = 0;
};

} // namespace

void logTimeStamp(const platform::LocalTime& time, char* buffer, int size) {
    if (size <= 0) return;
    int n = platform::formatDate(time, "dd.MM.yyyy, ", buffer, size);
    platform::formatTime(time, "HH:mm:ss  ", buffer + n, size - n);
}

Str stripCredentials(const char* location) {
    Str shown;
    if (!location || !location[0]) return shown;
    shown.assignText(location);
    if (!looksLikeUrl(location)) return shown;
    std::int32_t scheme = shown.find("://");
    std::int32_t hostStart = scheme < 0 ? 0 : scheme + 3;
    Str rest = shown.substring(hostStart, -1, false);
    // With "user:p@ss@host" after a scheme found at 3, hostStart is 6 and the last "@" is at 9, so
    // the result is the first 6 characters plus "host".
    std::int32_t at = rest.rfind("@");
    if (at < 0) return shown;
    Str result = shown.substring(0, hostStart, true);
    result.appendStr(rest.substring(at + 1, -1, false));
    return result;
}

void buildLogLine(char* line, LogKind kind, const char* text, std::uint32_t number,
                  const char* location, const MessageTable& messages,
                  const platform::LocalTime& time) {
    logTimeStamp(time, line, logLineSize);
    LineWriter out(line + std::strlen(line), logLineSize - static_cast<int>(std::strlen(line)));
    Str place = stripCredentials(location);
    switch (kind) {
    case LogKind::text:
        out << text;
        break;
    case LogKind::ok:
        out << text << " - OK";
        break;
    case LogKind::okRecords: {
        char digits[16];
        // The writer takes only text; 16 bytes hold the 10 digits of the largest 32-bit number and
        // the terminator.
        std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(number));
        out << text << " - OK, " << messages[message::records] << digits;
        break;
    }
    case LogKind::fetchFailed:
        out << text << " - " << messages[message::fetchFailed];
        break;
    case LogKind::crcError:
        out << text << " - " << messages[message::crcError];
        break;
    case LogKind::connectFailed:
        out << messages[message::connectFailed] << place.chars;
        break;
    case LogKind::notFound:
        out << text << " - " << messages[message::notFound];
        break;
    case LogKind::deliveryFailed:
        out << text << " - " << messages[message::deliveryFailed] << place.chars;
        break;
    case LogKind::delivered:
        out << text << " - " << messages[message::delivered] << place.chars;
        break;
    case LogKind::noUnzipLibrary:
        out << messages[message::noUnzipLibrary];
        break;
    default:
        out << text << " - ";
        break;
    }
}
