/*
 * Reads the local clock and zone through the C library and renders dates and times from picture
 * strings. Both formatters share one routine and differ only in the letters they accept, so an "M"
 * in a time picture is copied as text.
 */
#include "platform/LocalTime.h"

#include <time.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The value a run of one picture letter stands for, or -1 for a literal.
int fieldValue(const LocalTime& t, char letter, int run) {
    switch (letter) {
    case 'd':
        return t.day;
    case 'M':
        return t.month;
    case 'y':
        return run >= 3 ? t.year : t.year % 100;
    case 'H':
        return t.hour;
    case 'h':
        // The 12-hour clock has no 0: hours 0 and 12 give 12, hour 13 gives 1.
        return t.hour % 12 == 0 ? 12 : t.hour % 12;
    case 'm':
        return t.minute;
    case 's':
        return t.second;
    default:
        return -1;
    }
}

// Natively there is no system picture formatting; this follows the Windows
// rules for the numeric fields, which are all the program uses.
int format(const LocalTime& t, const char* picture, const char* letters, char* buffer, int size) {
    if (size <= 0) return 0;
    int used = 0;
    for (const char* p = picture; *p;) {
        char letter = *p;
        int run = 1;
        while (p[run] == letter)
            ++run;
        int value = std::strchr(letters, letter) ? fieldValue(t, letter, run) : -1;
        char piece[16];
        int n;
        if (value < 0) {
            n = 1;
            piece[0] = letter;
            // Literals are copied one at a time, so a repeated one comes round again.
            run = 1;
        } else {
            // "d" prints 5 and "dd" 05; a year takes two digits, or four from "yyy" on.
            int width = letter == 'y' ? (run >= 3 ? 4 : 2) : (run >= 2 ? 2 : 1);
            n = std::snprintf(piece, sizeof piece, "%0*d", width, value);
        }
        // The ">=" keeps room for the final zero: "dd.MM.yyyy" needs a size of 11. With 10 the
        // result is 0 and an empty string, never a cut text.
        if (n < 0 || used + n >= size) {
            buffer[0] = 0;
            return 0;
        }
        std::memcpy(buffer + used, piece, static_cast<std::size_t>(n));
        used += n;
        p += run;
    }
    buffer[used] = 0;
    return used;
}

} // namespace

void loadTimeZone() {
    ::tzset();
}

LocalTime localTimeNow() {
    time_t now = ::time(nullptr);
    struct tm parts {};
    ::localtime_r(&now, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    return t;
}

int utcOffsetMinutes(FileTime utc) {
    // FileTime ticks from 1601; time_t seconds from 1970.
    constexpr FileTime unixEpoch = 116444736000000000ull;
    // The subtraction below is unsigned and would wrap for earlier times.
    if (utc < unixEpoch) return 0;
    time_t seconds = static_cast<time_t>((utc - unixEpoch) / 10000000ull);
    struct tm parts {};
    if (!::localtime_r(&seconds, &parts)) return 0;
    // Seconds east of UTC: 19800 gives 330, and zones to the west are negative.
    return static_cast<int>(parts.tm_gmtoff / 60);
}

int formatDate(const LocalTime& time, const char* picture, char* buffer, int size) {
    return format(time, picture, "dMy", buffer, size);
}

int formatTime(const LocalTime& time, const char* picture, char* buffer, int size) {
    return format(time, picture, "hHms", buffer, size);
}

} // namespace platform
