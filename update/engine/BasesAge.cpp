/*
 * Measures the bases' age in whole days and compares it with a limit; without a reference the
 * defaults (unknown, fresh) are returned.
 */
#include "update/engine/BasesAge.h"

BasesAge basesAge(platform::FileTime now, std::optional<platform::FileTime> reference,
                  int limitDays) {
    BasesAge age;
    if (!reference) return age;
    constexpr platform::FileTime ticksPerDay = 864000000000ull;
    age.known = true;
    age.days = *reference >= now ? 0 : static_cast<std::int64_t>((now - *reference) / ticksPerDay);
    // Partial days are already dropped: with a limit of 7, an age of 7.9 days counts as 7 and is
    // not stale, while 8 days are.
    age.stale = limitDays > 0 && age.days > limitDays;
    return age;
}
