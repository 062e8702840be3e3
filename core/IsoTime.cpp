/*
 * Converts between file times, counted in ticks since 1601, and ISO text. Both directions go
 * through whole seconds, then split off days and shift them by epochDays1601 to reach the
 * 1970-based calendar functions. Formatting adds the zone offset and parsing subtracts it.
 * Fractions of a second are dropped, so a round trip keeps a moment only to the second.
 */
#include "core/IsoTime.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int64_t ticksPerSecond = 10000000;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t epochDays1601 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the
// well-known era-based conversion).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 0 for March, 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and so stays in year 399 instead of spilling into 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// `count` decimal digits at `text`; false when any is not a digit.
bool digits(const char* text, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string formatIsoTime(platform::FileTime utc, int offsetMinutes) {
    std::int64_t seconds = static_cast<std::int64_t>(utc / ticksPerSecond) +
                           static_cast<std::int64_t>(offsetMinutes) * 60;
    std::int64_t days = seconds / 86400 - epochDays1601;
    std::int64_t inDay = seconds % 86400;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    // The sign is printed on its own, so the parts come from the magnitude: -90 gives "-01:30",
    // and -30 keeps its minus although its hours are 00.
    int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day,
                  static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                  static_cast<int>(inDay % 60), offsetMinutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return text;
}

bool parseIsoTime(const char* text, platform::FileTime& utc) {
    std::size_t length = std::strlen(text);
    // 19 characters of date and time plus "Z", or plus six of offset. Checking this first keeps
    // every fixed index below inside the text.
    if (length != 20 && length != 25) return false;
    int year, month, day, hour, minute, second;
    if (!digits(text, 4, year) || text[4] != '-' || !digits(text + 5, 2, month) || text[7] != '-' ||
        !digits(text + 8, 2, day) || text[10] != 'T' || !digits(text + 11, 2, hour) ||
        text[13] != ':' || !digits(text + 14, 2, minute) || text[16] != ':' ||
        !digits(text + 17, 2, second))
        return false;
    // The month is tested before daysInMonth, which uses it as a table index.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return false;
    int offsetMinutes = 0;
    if (length == 20) {
        if (text[19] != 'Z') return false;
    } else {
        int offsetHours, offsetRest;
        if ((text[19] != '+' && text[19] != '-') || !digits(text + 20, 2, offsetHours) ||
            text[22] != ':' || !digits(text + 23, 2, offsetRest) || offsetHours > 14 ||
            offsetRest > 59)
            return false;
        offsetMinutes = offsetHours * 60 + offsetRest;
        if (text[19] == '-') offsetMinutes = -offsetMinutes;
    }
    // Local time minus its offset is UTC: 10:31:02+03:00 becomes 07:31:02.
    std::int64_t seconds =
        (daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
         epochDays1601) *
            86400 +
        hour * 3600 + minute * 60 + second - static_cast<std::int64_t>(offsetMinutes) * 60;
    // An offset can push a valid date before the start of the count: 1601-01-01T00:00:00+01:00
    // gives -3600.
    if (seconds < 0) return false;
    utc = static_cast<platform::FileTime>(seconds) * ticksPerSecond;
    return true;
}
