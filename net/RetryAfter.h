#pragma once
#include <cstdint>

#include "core/Str.h"
#include "platform/FileTime.h"

// The wait a "Retry-After" value asks for, in whole seconds from `now`:
// delta-seconds ("120") or an HTTP-date (see HttpDate.h; a date already past
// asks for 0). False for anything else: empty, signed or fractional numbers,
// text after the digits, a date that does not parse. A longer wait than
// retryAfterLongest comes back as retryAfterLongest; the caller bounds it
// further.
bool parseRetryAfter(const Str& value, platform::FileTime now, std::int64_t& seconds);

// About 68 years: past any bound a caller keeps, and no arithmetic on it overflows.
constexpr std::int64_t retryAfterLongest = 0x7FFFFFFF;
