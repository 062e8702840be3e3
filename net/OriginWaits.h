#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "core/Str.h"

// An origin as waits are kept by it: "scheme://host:port", scheme and host in
// lower case (ASCII), the port always written. Never the user name or
// password of an address.
Str originOf(const Str& scheme, const Str& host, std::int32_t port);
// The origin of an address; empty for one that does not parse.
Str originOfUrl(const Str& url);

// The waits servers asked for with a 429 or 503 answer and its Retry-After:
// per origin, the time before which no request goes there again. The engine
// keeps one for the life of the process, so a later cycle (the periodic one,
// a retry, a manual start) honours what an earlier one was told. Every wait
// is bounded (by the update interval, see setBound), so a server cannot shut
// the program out for longer than one period.
//
// Threads: the update thread records and asks; any thread may ask. One lock.
class OriginWaits {
  public:
    using Clock = std::chrono::steady_clock;

    // The longest wait honoured, in seconds; below 0 counts as 0. It applies
    // to the waits already kept as well.
    void setBound(std::int64_t seconds);
    std::int64_t bound() const;
    // `origin` asked to wait `seconds` from `now`. The wait is bounded to
    // 0..bound and replaces an earlier one; 0 ends it. Returns the wait kept.
    std::int64_t record(const Str& origin, std::int64_t seconds, Clock::time_point now);
    std::int64_t record(const Str& origin, std::int64_t seconds) {
        return record(origin, seconds, Clock::now());
    }
    // Whole seconds, rounded up, before `origin` may be asked again; 0 now.
    std::int64_t remaining(const Str& origin, Clock::time_point now) const;
    std::int64_t remaining(const Str& origin) const { return remaining(origin, Clock::now()); }

    // Without an update interval: one day.
    static constexpr std::int64_t defaultBound = 24 * 60 * 60;
    // Origins kept at most; a wait past them is not kept (a list of
    // thousands of hostile mirrors cannot grow this without end).
    static constexpr std::size_t maxOrigins = 256;

  private:
    mutable std::mutex lock_;
    std::map<std::string, Clock::time_point> notBefore_;
    std::int64_t bound_ = defaultBound;
};
