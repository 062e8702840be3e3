#pragma once

#include "platform/FileTime.h"

namespace platform {

// A moment in local time, as the calendar shows it.
struct LocalTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;
};

LocalTime localTimeNow();

// Takes in the system's time zone now, so that the first local time later
// finds it ready: natively it is read from /etc/localtime and the zone file it
// names, from a cold disk about a millisecond. Windows keeps it at hand.
void loadTimeZone();

// How far the local clock was ahead of UTC at the moment `utc`, in minutes
// (negative west of Greenwich), daylight saving included.
int utcOffsetMinutes(FileTime utc);

// Formats the date or the time part of `time` by a picture in the Windows
// style ("dd.MM.yyyy", "HH:mm:ss": d/dd day, M/MM month, yy/yyyy year, h/hh and
// H/HH hour, m/mm minute, s/ss second; any other character is copied). On
// Windows this is the system's date and time formatting. Returns the number of
// characters written before the terminator; 0 with an empty buffer on failure
// or when the result does not fit.
int formatDate(const LocalTime& time, const char* picture, char* buffer, int size);
int formatTime(const LocalTime& time, const char* picture, char* buffer, int size);

} // namespace platform
