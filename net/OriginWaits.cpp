#include "net/OriginWaits.h"

#include <string>

#include "net/Url.h"

namespace {

// Maps only ASCII letters, so the result does not depend on the locale.
void appendLower(std::string& out, const Str& text) {
    for (std::int32_t i = 0; i < text.length; ++i) {
        char c = text.chars[i];
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

} // namespace

Str originOf(const Str& scheme, const Str& host, std::int32_t port) {
    std::string out;
    appendLower(out, scheme);
    out += "://";
    appendLower(out, host);
    out += ':';
    out += std::to_string(port);
    return fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}

Str originOfUrl(const Str& url) {
    UrlParts parts;
    if (!parseUrl(url, parts)) return Str();
    return originOf(parts.scheme, parts.host, parts.port);
}

void OriginWaits::setBound(std::int64_t seconds) {
    std::lock_guard<std::mutex> guard(lock_);
    bound_ = seconds > 0 ? seconds : 0;
}

std::int64_t OriginWaits::bound() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bound_;
}

std::int64_t OriginWaits::record(const Str& origin, std::int64_t seconds, Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    // With a bound of 0 each wait becomes 0, which erases the origin's entry below.
    if (seconds > bound_) seconds = bound_;
    if (seconds < 0) seconds = 0;
    std::string key(origin.chars ? origin.chars : "", static_cast<std::size_t>(origin.length));
    if (seconds == 0) {
        notBefore_.erase(key);
        return 0;
    }
    // Ended waits make room first.
    for (auto it = notBefore_.begin(); it != notBefore_.end();)
        it = it->second <= now ? notBefore_.erase(it) : std::next(it);
    // When full, a new origin is not stored and 0 is returned; a known one can still be updated.
    if (notBefore_.size() >= maxOrigins && notBefore_.find(key) == notBefore_.end()) return 0;
    notBefore_[key] = now + std::chrono::seconds(seconds);
    return seconds;
}

std::int64_t OriginWaits::remaining(const Str& origin, Clock::time_point now) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::string key(origin.chars ? origin.chars : "", static_cast<std::size_t>(origin.length));
    auto it = notBefore_.find(key);
    if (it == notBefore_.end() || it->second <= now) return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second - now).count();
    // Rounds up to whole seconds: 1001 ms left gives 2.
    std::int64_t seconds = (left + 999) / 1000;
    // A bound lowered after recording also caps waits already stored.
    return seconds < bound_ ? seconds : bound_;
}
