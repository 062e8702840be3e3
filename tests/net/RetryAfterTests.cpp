// Retry-After values and the waits they leave behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/CalendarTime.h"
#include "net/OriginWaits.h"
#include "net/RetryAfter.h"

namespace {

Str str(const char* s) {
    return fromText(s, true);
}

// 1994-11-06 08:49:36 UTC, the time of the dates below.
platform::FileTime novemberSixth() {
    CalendarTime t;
    t.year = 1994;
    t.month = 11;
    t.day = 6;
    t.hour = 8;
    t.minute = 49;
    t.second = 36;
    platform::FileTime at = 0;
    calendarToFileTime(t, at);
    return at;
}

TEST(RetryAfter, DeltaSecondsAndDatesInEachForm) {
    const platform::FileTime now = novemberSixth();
    struct Case {
        const char* value;
        std::int64_t seconds;
    } cases[] = {
        {"120", 120},
        {"0", 0},
        {"0000000000000000000000042", 42},
        {"99999999999999999999999999", retryAfterLongest}, // saturates, no overflow
        {"Sun, 06 Nov 1994 08:51:36 GMT", 120},
        {"Sunday, 06-Nov-94 09:49:36 GMT", 3600},
        {"Sun Nov  6 08:49:46 1994", 10},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0}, // already past
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
    };
    for (const Case& c : cases) {
        std::int64_t seconds = -1;
        ASSERT_TRUE(parseRetryAfter(str(c.value), now, seconds)) << c.value;
        EXPECT_EQ(seconds, c.seconds) << c.value;
    }
    // A date rounds up: never before the time it names.
    std::int64_t seconds = -1;
    ASSERT_TRUE(parseRetryAfter(str("Sun, 06 Nov 1994 08:51:36 GMT"), now + 1, seconds));
    EXPECT_EQ(seconds, 120);
}

TEST(RetryAfter, AnythingElseIsNoValue) {
    for (const char* bad : {"", "-5", "+5", "1.5", "120 s", "12a", " ", "soon",
                            "Sun, 06 Nov 1994 08:49:37 UTC", "Xyz, 06 Nov 1994 08:49:37 GMT"}) {
        std::int64_t seconds = -7;
        EXPECT_FALSE(parseRetryAfter(str(bad), novemberSixth(), seconds)) << bad;
        EXPECT_EQ(seconds, -7) << bad;
    }
}

TEST(OriginWaits, OriginsNameSchemeHostAndPortButNoCredentials) {
    EXPECT_STREQ(originOfUrl(str("http://User:Secret@Mirror.Example:8080/base/")).text(),
                 "http://mirror.example:8080");
    EXPECT_STREQ(originOfUrl(str("HTTPS://mirror.example/")).text(), "https://mirror.example:443");
    EXPECT_STREQ(originOfUrl(str("http://mirror.example")).text(), "http://mirror.example:80");
    EXPECT_TRUE(originOfUrl(str("")).empty());
}

TEST(OriginWaits, AWaitIsBoundedKeptPerOriginAndEnds) {
    using namespace std::chrono;
    OriginWaits waits;
    const auto t0 = OriginWaits::Clock::time_point{} + hours(1000);
    const Str a = str("http://a:80"), b = str("http://b:80");
    waits.setBound(1800);

    EXPECT_EQ(waits.record(a, 120, t0), 120);
    EXPECT_EQ(waits.remaining(a, t0), 120);
    EXPECT_EQ(waits.remaining(a, t0 + milliseconds(500)), 120); // rounded up
    EXPECT_EQ(waits.remaining(a, t0 + seconds(119)), 1);
    EXPECT_EQ(waits.remaining(a, t0 + seconds(120)), 0);
    EXPECT_EQ(waits.remaining(b, t0), 0);
    EXPECT_EQ(waits.remaining(str("https://a:443"), t0), 0);

    // Bounded, at both ends; 0 ends a wait.
    EXPECT_EQ(waits.record(b, 999999, t0), 1800);
    EXPECT_EQ(waits.remaining(b, t0), 1800);
    EXPECT_EQ(waits.record(b, -5, t0), 0);
    EXPECT_EQ(waits.remaining(b, t0), 0);
    // A smaller bound shortens the waits kept.
    waits.record(b, 1000, t0);
    waits.setBound(60);
    EXPECT_EQ(waits.remaining(b, t0), 60);
    waits.setBound(-1);
    EXPECT_EQ(waits.bound(), 0);
    EXPECT_EQ(waits.record(a, 10, t0), 0);
    EXPECT_EQ(waits.remaining(a, t0), 0);
}

TEST(OriginWaits, ManyOriginsCannotGrowItWithoutEnd) {
    using namespace std::chrono;
    OriginWaits waits;
    const auto t0 = OriginWaits::Clock::time_point{} + hours(1000);
    for (std::size_t i = 0; i < OriginWaits::maxOrigins; ++i)
        ASSERT_EQ(waits.record(str(("http://h" + std::to_string(i) + ":80").c_str()), 60, t0), 60);
    Str extra = str("http://extra:80");
    EXPECT_EQ(waits.record(extra, 60, t0), 0);
    EXPECT_EQ(waits.remaining(extra, t0), 0);
    // Once the waits have ended there is room again.
    EXPECT_EQ(waits.record(extra, 60, t0 + seconds(61)), 60);
}

} // namespace
