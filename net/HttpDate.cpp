/*
 * Turns the text of an HTTP date into calendar fields. The fourth character picks one of three
 * layouts, and a Reader then walks the text from left to right, each step moving the cursor that
 * the next one starts from. The steps are chained so that the first failure returns 0. The result
 * is copied out only after the range check, so a failed call leaves the caller's value as it was.
 */
#include "net/HttpDate.h"

#include <cstring>

namespace {

const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cursor over the date text; every read fails once the text is used up.
struct Reader {
    const char* p;
    const char* end;

    void skipBlanks() {
        while (p < end && *p == ' ')
            ++p;
    }
    // Takes whatever character stands here: separators are counted, not compared.
    bool skipOne() {
        if (p >= end) return false;
        ++p;
        return true;
    }
    // Index of the first name that begins the text here (case ignored), or -1.
    int name(const char* const* names, int count) {
        skipBlanks();
        for (int i = 0; i < count; ++i) {
            auto n = static_cast<std::int32_t>(std::strlen(names[i]));
            // The length is checked first, so the comparison never runs past the end of the text.
            if (end - p >= n && compareNoCase(p, names[i], n) == 0) {
                p += n;
                return i;
            }
        }
        return -1;
    }
    bool number(std::int32_t& out, int maxDigits) {
        skipBlanks();
        int digits = 0;
        std::int32_t value = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            // A longer run of digits fails instead of being split, and with at most 4 digits the
            // value cannot overflow.
            if (++digits > maxDigits) return false;
            value = value * 10 + (*p++ - '0');
        }
        out = value;
        return digits > 0;
    }
    bool gmt() {
        skipBlanks();
        if (end - p < 3 || std::memcmp(p, "GMT", 3) != 0) return false;
        p += 3;
        return true;
    }
};

bool timeOfDay(Reader& r, CalendarTime& t) {
    return r.number(t.hour, 2) && r.skipOne() && r.number(t.minute, 2) && r.skipOne() &&
           r.number(t.second, 2);
}

} // namespace

int parseHttpDate(const Str& text, CalendarTime& out) {
    if (text.length < 4) return 0;
    Reader r{text.chars, text.chars + text.length};
    CalendarTime t;
    char form = text.chars[3];
    int month;
    if (form == ',') {
        if ((t.dayOfWeek = r.name(shortDays, 7)) < 0 || !r.skipOne()) return 0;
        if (!r.number(t.day, 2) || !r.skipOne() || (month = r.name(months, 12)) < 0 ||
            !r.skipOne() || !r.number(t.year, 4) || !r.skipOne() || !timeOfDay(r, t) ||
            !r.skipOne() || !r.gmt())
            return 0;
    } else if (form == ' ') {
        // No skipOne after the weekday: name() skips the blank itself, as number() does the second
        // blank of "Nov  6".
        if ((t.dayOfWeek = r.name(shortDays, 7)) < 0) return 0;
        if ((month = r.name(months, 12)) < 0 || !r.skipOne() || !r.number(t.day, 2) ||
            !r.skipOne() || !timeOfDay(r, t) || !r.skipOne() || !r.number(t.year, 4))
            return 0;
    } else {
        std::int32_t shortYear;
        if ((t.dayOfWeek = r.name(longDays, 7)) < 0 || !r.skipOne()) return 0;
        if (!r.number(t.day, 2) || !r.skipOne() || (month = r.name(months, 12)) < 0 ||
            !r.skipOne() || !r.number(shortYear, 2) || !r.skipOne() || !timeOfDay(r, t) ||
            !r.skipOne() || !r.gmt())
            return 0;
        // 79 gives 2079, 80 gives 1980.
        t.year = shortYear < 80 ? 2000 + shortYear : 1900 + shortYear;
    }
    // The table index counts from 0: "Nov" is 10 and becomes month 11.
    t.month = month + 1;
    // Clears the lowest bit, so 37 becomes 36; the check below sees the rounded value.
    t.second &= ~1;
    t.milliseconds = 0;
    // Out-of-range fields are no date.
    platform::FileTime check;
    if (!calendarToFileTime(t, check)) return 0;
    out = t;
    return 1;
}
