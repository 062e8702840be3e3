#include "platform/LocalTime.h"

#include <windows.h>

namespace platform {

namespace {

// The weekday and milliseconds stay 0; GetDateFormatA works the weekday out from the date itself.
SYSTEMTIME toSystemTime(const LocalTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    return st;
}

// The formatting functions count the terminator; callers get the text length.
int finish(int written, char* buffer, int size) {
    // "12.05" is reported as 6 characters written and returned as 5. A failed call leaves an empty
    // string and length 0.
    if (written <= 0) {
        if (size > 0) buffer[0] = 0;
        return 0;
    }
    return written - 1;
}

} // namespace

LocalTime localTimeNow() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    return t;
}

void loadTimeZone() {}

// A failed conversion gives 0, which callers cannot tell from a zone at UTC.
int utcOffsetMinutes(FileTime utc) {
    // The zone's rule for that moment, so a time in summer gets the summer offset.
    FILETIME ft{static_cast<DWORD>(utc & 0xFFFFFFFFu), static_cast<DWORD>(utc >> 32)};
    SYSTEMTIME universal{}, local{};
    if (!FileTimeToSystemTime(&ft, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return 0;
    FILETIME back{};
    if (!SystemTimeToFileTime(&local, &back)) return 0;
    auto localTicks = static_cast<long long>(
        (static_cast<unsigned long long>(back.dwHighDateTime) << 32) | back.dwLowDateTime);
    // Whole minutes: the milliseconds the conversion keeps cancel out.
    return static_cast<int>((localTicks - static_cast<long long>(utc)) / 600000000LL);
}

int formatDate(const LocalTime& time, const char* picture, char* buffer, int size) {
    // With size 0 the system call would return the length it needs and write no text.
    if (size <= 0) return 0;
    SYSTEMTIME st = toSystemTime(time);
    return finish(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, picture, buffer, size), buffer, size);
}

int formatTime(const LocalTime& time, const char* picture, char* buffer, int size) {
    if (size <= 0) return 0;
    SYSTEMTIME st = toSystemTime(time);
    return finish(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, picture, buffer, size), buffer, size);
}

} // namespace platform
