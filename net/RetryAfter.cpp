/*
 * Turns a Retry-After value into a number of seconds, trying plain digits first and a date second.
 * Both paths cap the result at the same limit.
 */
#include "net/RetryAfter.h"

#include "net/CalendarTime.h"
#include "net/HttpDate.h"

namespace {

constexpr std::int64_t ticksPerSecond = 10000000; // FileTime counts 100 ns

bool allDigits(const Str& value) {
    if (value.empty()) return false;
    for (std::int32_t i = 0; i < value.length; ++i)
        if (value.chars[i] < '0' || value.chars[i] > '9') return false;
    return true;
}

} // namespace

bool parseRetryAfter(const Str& value, platform::FileTime now, std::int64_t& seconds) {
    if (allDigits(value)) {
        std::int64_t n = 0;
        // Stopping at the limit keeps `n` far below 64-bit overflow, however many digits come.
        for (std::int32_t i = 0; i < value.length && n < retryAfterLongest; ++i)
            n = n * 10 + (value.chars[i] - '0');
        seconds = n < retryAfterLongest ? n : retryAfterLongest;
        return true;
    }
    CalendarTime date;
    platform::FileTime at = 0;
    if (!parseHttpDate(value, date) || !calendarToFileTime(date, at)) return false;
    // Past dates leave here, so the difference below is positive; one tick ahead gives (1 +
    // 9999999) / 10000000 = 1 second.
    if (at <= now) {
        seconds = 0;
        return true;
    }
    // Whole seconds, rounded up: never earlier than the date.
    std::uint64_t ahead = (at - now + ticksPerSecond - 1) / ticksPerSecond;
    seconds = ahead < static_cast<std::uint64_t>(retryAfterLongest)
                  ? static_cast<std::int64_t>(ahead)
                  : retryAfterLongest;
    return true;
}
