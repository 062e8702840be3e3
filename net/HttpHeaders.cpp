#include "net/HttpHeaders.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/Numbers.h"
#include "core/Text.h"
#include "net/Base64.h"

namespace {

Str headerPattern(const char* name) {
    Str pattern = fromText("\r\n", true);
    pattern.appendText(name);
    pattern.appendText(":");
    return pattern;
}

// Start of occurrence `n` (0-based) of `pattern` in `text`, or -1. The pattern
// is headerPattern's: it starts with the CR LF before a header's name, so the
// search jumps from one CR to the next; the name is matched ignoring ASCII
// case only (RFC 9110), as the locale's folding has no say in it (a Turkish
// one would not even match "CONNECTION" with "connection"). Occurrences do
// not overlap.
std::int32_t findOccurrence(const Str& text, const Str& pattern, std::int32_t n) {
    const std::int32_t count = pattern.length;
    for (std::int32_t i = 0; count > 0 && i + count <= text.length; ++i) {
        const void* hit = std::memchr(text.chars + i, pattern.chars[0],
                                      static_cast<std::size_t>(text.length - count - i + 1));
        if (!hit) return -1;
        i = static_cast<std::int32_t>(static_cast<const char*>(hit) - text.chars);
        std::int32_t k = 1;
        while (k < count && sameCharAsciiNoCase(text.chars[i + k], pattern.chars[k]))
            ++k;
        if (k < count) continue;
        if (n-- == 0) return i;
        i += count - 1;
    }
    return -1;
}

// Whether any occurrence of header `name` lists `token` (comma-separated,
// blanks around, any case).
bool listsToken(const Str& head, const char* name, const char* token) {
    const std::size_t tokenLength = std::strlen(token);
    constexpr std::int32_t maxOccurrences = 16;
    for (std::int32_t n = 0; n < maxOccurrences; ++n) {
        Str value = getHeader(head, name, n);
        if (value.empty()) return false;
        std::string_view rest(value.chars, static_cast<std::size_t>(value.length));
        for (;;) {
            std::size_t comma = rest.find(',');
            std::string item = trimmed(rest.substr(0, comma));
            if (item.size() == tokenLength &&
                compareNoCase(item.c_str(), token, static_cast<std::int32_t>(tokenLength)) == 0)
                return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

} // namespace

void setHeader(Str& text, const char* name, const Str& value, std::int32_t n) {
    Str pattern = headerPattern(name);
    std::int32_t at = findOccurrence(text, pattern, n);
    // The part of the text the new line takes the place of: the old line from
    // its leading CR LF to the CR LF that ends it, or nothing before the end
    // of the head.
    std::int32_t from, to;
    if (at >= 0) {
        Str after = text.substring(at + 2, -1, false);
        std::int32_t end = after.find("\r\n");
        from = at;
        to = end < 0 ? text.length : at + 2 + end;
    } else {
        if (value.empty()) return;
        from = to = text.rfind("\r\n\r\n");
        if (from < 0) return;
    }
    // Put together once: a request is built of a dozen of these.
    std::string result;
    result.reserve(static_cast<std::size_t>(text.length) + std::strlen(name) +
                   static_cast<std::size_t>(value.length) + 4);
    result.append(text.chars, static_cast<std::size_t>(from));
    if (!value.empty()) {
        result.append("\r\n").append(name).append(": ");
        result.append(value.chars, static_cast<std::size_t>(value.length));
    }
    result.append(text.chars + to, static_cast<std::size_t>(text.length - to));
    text = fromBytes(result.data(), static_cast<std::int32_t>(result.size()), true);
}

Str getHeader(const Str& text, const char* name, std::int32_t n) {
    Str pattern = headerPattern(name);
    std::int32_t at = findOccurrence(text, pattern, n);
    if (at < 0) return Str();
    std::int32_t start = at + pattern.length;
    std::int32_t end = start;
    while (end < text.length && text.chars[end] != '\r' && text.chars[end] != '\n')
        ++end;
    Str value = text.substring(start, end - start, true);
    value.trimLeft();
    value.trimRight();
    return value;
}

std::int32_t responseStatus(const Str& head) {
    if (head.length < 5 || head.find("HTTP/") != 0) return -1;
    std::int32_t lineEnd = head.find("\r\n");
    std::int32_t i = 9;
    while (i < lineEnd && (head.chars[i] < '0' || head.chars[i] > '9'))
        ++i;
    std::int32_t status = 0;
    int digits = 0;
    for (; i < lineEnd && head.chars[i] >= '0' && head.chars[i] <= '9'; ++i) {
        if (++digits > 3) break;
        status = status * 10 + (head.chars[i] - '0');
    }
    if (digits == 0 || digits > 3) return -1;
    return status;
}

bool parseSize(const Str& text, std::int32_t start, std::uint32_t& out) {
    std::uint64_t value = 0;
    for (std::int32_t i = start; i < text.length && text.chars[i] >= '0' && text.chars[i] <= '9';
         ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text.chars[i] - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool parseChunkSize(const char* line, std::int32_t n, std::int32_t lineSize, std::uint32_t& size) {
    std::int32_t digits = 0;
    std::uint64_t value = 0;
    for (; digits < n; ++digits) {
        int d = hexDigitValue(line[digits]);
        if (d < 0) break;
        value = value << 4 | static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFu) break;
    }
    if (n < 0 || n == lineSize || digits == 0 || value > 0xFFFFFFFFu) return false;
    size = static_cast<std::uint32_t>(value);
    return true;
}

bool grantsKeepAlive(const Str& head) {
    Str connection = getHeader(head, "Connection");
    if (connection.empty()) connection = getHeader(head, "Proxy-Connection");
    return connection.length == 10 && compareNoCase(connection.chars, "Keep-Alive", 10) == 0;
}

bool keepsConnection(const Str& head) {
    if (listsToken(head, "Connection", "close") || listsToken(head, "Proxy-Connection", "close"))
        return false;
    if (head.find("HTTP/1.1 ") == 0) return true;
    return listsToken(head, "Connection", "keep-alive") ||
           listsToken(head, "Proxy-Connection", "keep-alive");
}

std::int32_t answerBasicChallenge(const Str& head, Str& request, const char* challengeHeader,
                                  const char* answerHeader, const Str& user, const Str& password) {
    if (user.empty()) return -1;
    Str pattern = headerPattern(challengeHeader);
    std::int32_t occurrences = 0;
    while (findOccurrence(head, pattern, occurrences) >= 0)
        ++occurrences;
    bool basic = false;
    for (std::int32_t n = 0; n < occurrences && !basic; ++n) {
        Str challenge = getHeader(head, challengeHeader, n);
        basic = challenge.length >= 5 && compareNoCase(challenge.chars, "Basic", 5) == 0;
    }
    if (!basic) return -2;
    Str credentials = fromStr(user, true);
    credentials.appendText(":");
    credentials.appendStr(password);
    Str answer = fromText("Basic ", true);
    answer.appendStr(base64Encode(credentials));
    // The same answer again means that these credentials were refused.
    if (getHeader(request, answerHeader).equals(answer)) return -1;
    setHeader(request, answerHeader, answer);
    return 1;
}
