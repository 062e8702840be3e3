/*
 * Checks three conversions in memory, with no server: HTTP date text to calendar fields, calendar
 * fields to file time and back, and the resume trailer to and from bytes. Each test feeds fixed
 * input and compares single fields, so a failure names the part that differs. Accepted and refused
 * input are both covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/CalendarTime.h"
#include "net/HttpDate.h"
#include "net/ResumeTrailer.h"

namespace {

Str str(const char* s) {
    return fromText(s, true);
}

TEST(ParseHttpDate, ThreeFormsGiveTheSameTime) {
    // The fourth entry shows that day and month names match in any case and that a one-digit day
    // and hour are accepted; the zone name is stricter, since "gmt" is refused below.
    for (const char* form : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "sun, 6 nov 1994 8:49:37 GMT"}) {
        CalendarTime t;
        ASSERT_EQ(parseHttpDate(str(form), t), 1) << form;
        EXPECT_EQ(t.year, 1994) << form;
        EXPECT_EQ(t.month, 11);
        EXPECT_EQ(t.day, 6);
        EXPECT_EQ(t.dayOfWeek, 0);
        EXPECT_EQ(t.hour, 8);
        EXPECT_EQ(t.minute, 49);
        EXPECT_EQ(t.second, 36); // rounded down to even
    }
}

TEST(ParseHttpDate, TwoDigitYearsAndRejects) {
    CalendarTime t;
    ASSERT_EQ(parseHttpDate(str("Monday, 01-Mar-04 00:00:01 GMT"), t), 1);
    EXPECT_EQ(t.year, 2004);
    EXPECT_EQ(t.second, 0);
    // Two-digit years split between centuries: 04 gives 2004, while 80 gives 1980.
    ASSERT_EQ(parseHttpDate(str("Monday, 01-Mar-80 00:00:00 GMT"), t), 1);
    EXPECT_EQ(t.year, 1980);

    // Most entries spoil one part of a valid date. 31 Feb needs the day checked against its month,
    // and the eleven-digit year does not fit in 32 bits.
    for (const char* bad :
         {"", "Sun", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Nov 1994 08:49:37 gmt",
          "Sun, 06 Xyz 1994 08:49:37 GMT", "Xyz, 06 Nov 1994 08:49:37 GMT",
          "Sun, 06 Nov 1994 08:49:37", "Sun, 31 Feb 1994 08:49:37 GMT",
          "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49", "Sun Nov  6 08:49:37",
          "Sun, 06 Nov 99999999999 08:49:37 GMT"}) {
        EXPECT_EQ(parseHttpDate(str(bad), t), 0) << bad;
    }
}

TEST(CalendarTime, RoundTripsThroughFileTime) {
    CalendarTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 1;
    t.hour = 12;
    t.minute = 0;
    t.second = 2;
    platform::FileTime ft = 0;
    ASSERT_TRUE(calendarToFileTime(t, ft));
    // 2024-03-01 12:00:02 UTC is 1709294402 seconds after 1970.
    EXPECT_EQ(ft, (1709294402ull + 11644473600ull) * 10000000ull);
    CalendarTime back;
    // The weekday was not set on the way in, so the Friday has to come from the file time itself.
    fileTimeToCalendar(ft, back);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(back.dayOfWeek, 5); // a Friday
    EXPECT_EQ(back.second, 2);
    // File time counts from the start of 1601, so an earlier year has no value.
    t.year = 1600;
    EXPECT_FALSE(calendarToFileTime(t, ft));
}

TEST(ResumeTrailer, EncodesAndChecks) {
    unsigned char t[resumeTrailerSize];
    encodeResumeTrailer(t, 1000, 300);
    // Both numbers are stored low byte first: 1000 is 0x03E8, giving E8 03, and 300 is 0x012C,
    // giving 2C 01 from offset 4.
    EXPECT_EQ(t[0], 0xE8);
    EXPECT_EQ(t[1], 0x03);
    EXPECT_EQ(t[4], 0x2C);
    EXPECT_EQ(t[5], 0x01);
    std::uint32_t total = 0, received = 0;
    ASSERT_TRUE(decodeResumeTrailer(t, total, received));
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(received, 300u);
    // Flips one bit in each byte in turn; every position has to be covered by the check, or a
    // damaged trailer would pass as a resume point.
    for (int i = 0; i < resumeTrailerSize; ++i) {
        unsigned char bad[resumeTrailerSize];
        std::copy(t, t + resumeTrailerSize, bad);
        bad[i] ^= 0x10;
        EXPECT_FALSE(decodeResumeTrailer(bad, total, received)) << i;
    }
}

} // namespace
