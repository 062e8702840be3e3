#pragma once
#include <cstdint>

#include "platform/FileTime.h"

// A UTC date and time in calendar fields, as protocols write them.
struct CalendarTime {
    std::int32_t year = 0;
    std::int32_t month = 0;     // 1-12
    std::int32_t dayOfWeek = 0; // 0 = Sunday
    std::int32_t day = 0;       // 1-31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t milliseconds = 0;
};

// False for fields out of range (a day past its month's end included) and for
// dates before 1601.
bool calendarToFileTime(const CalendarTime& time, platform::FileTime& out);
void fileTimeToCalendar(platform::FileTime time, CalendarTime& out);
