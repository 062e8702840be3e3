/*
 * Converts between calendar fields and a count of 100-nanosecond ticks since 1601-01-01, both ways
 * by way of a day number. Only the direction from fields to ticks can fail; it ignores dayOfWeek,
 * which the other direction works out from the day count.
 */
#include "net/CalendarTime.h"

namespace {

constexpr std::int64_t ticksPerSecond = 10000000;
constexpr std::int64_t secondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t epochDays1601 = 134774;

bool isLeap(std::int32_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::int32_t daysInMonth(std::int32_t y, std::int32_t m) {
    static const std::int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // Gives the day within the March-based year without a table: for May 1, (153 * 2 + 2) / 5 =
    // 61, the days of March and April.
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days: 2000-03-01 is era 5, day 0, so 730485 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

} // namespace

bool calendarToFileTime(const CalendarTime& t, platform::FileTime& out) {
    // The month is checked before daysInMonth uses it as an index, and out stays untouched on
    // failure. The upper year limit keeps the tick count within a signed 64-bit integer.
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59 || t.milliseconds < 0 ||
        t.milliseconds > 999)
        return false;
    std::int64_t days = daysFromCivil(t.year, t.month, t.day) + epochDays1601;
    std::int64_t seconds = days * secondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
    out = static_cast<platform::FileTime>(seconds * ticksPerSecond +
                                          static_cast<std::int64_t>(t.milliseconds) * 10000);
    return true;
}

void fileTimeToCalendar(platform::FileTime time, CalendarTime& out) {
    // Whatever is below a millisecond is dropped here, so a round trip can lose up to 9999 ticks.
    auto ticks = static_cast<std::int64_t>(time / 10000);
    out.milliseconds = static_cast<std::int32_t>(ticks % 1000);
    std::int64_t seconds = ticks / 1000;
    std::int64_t days = seconds / secondsPerDay;
    std::int64_t rest = seconds % secondsPerDay;
    out.hour = static_cast<std::int32_t>(rest / 3600);
    out.minute = static_cast<std::int32_t>(rest / 60 % 60);
    out.second = static_cast<std::int32_t>(rest % 60);
    // 1601-01-01 was a Monday.
    out.dayOfWeek = static_cast<std::int32_t>((days + 1) % 7);
    std::int64_t z = days - epochDays1601 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing: day 1460, the leap day ending year 3,
    // gives 1459 / 365 = 3, not 4.
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Months 0 to 9 are March to December; 10 and 11 are January and February, for which the next
    // line adds the year back.
    std::int64_t m = mp + (mp < 10 ? 3 : -9);
    out.year = static_cast<std::int32_t>(yoe + era * 400 + (m <= 2));
    out.month = static_cast<std::int32_t>(m);
    out.day = static_cast<std::int32_t>(d);
}
