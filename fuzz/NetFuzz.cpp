// Arbitrary bytes as the network layer's outside input: a response head, an
// HTTP date, a Retry-After value, a URL (and the credential rewriting built on
// it), a token.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/HttpClient.h"
#include "net/HttpDate.h"
#include "net/RetryAfter.h"
#include "net/Scrambler.h"
#include "net/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Str text =
        fromBytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size), true);

    // The head as readResponseHead leaves it, and as a plain value.
    static ConnectionSettings settings;
    static HttpClient http(settings); // one socket-library user for the whole run
    http.requestText =
        fromText(size % 2 ? "HEAD / HTTP/1.1\r\n\r\n" : "GET / HTTP/1.1\r\n\r\n", true);
    http.responseHead = fromStr(text, true);
    http.parseResponseHead();
    http.getHeader("Location", false, static_cast<std::int32_t>(size % 3));

    CalendarTime time;
    parseHttpDate(text, time);

    // A server's Retry-After never asks for a negative or unbounded wait.
    std::int64_t wait = -1;
    const platform::FileTime now = 134000000000000000ull; // a moment in 2025
    if (parseRetryAfter(text, now, wait) && (wait < 0 || wait > retryAfterLongest)) std::abort();

    UrlParts parts;
    parseUrl(text, parts);
    Str display;
    displayUrl(text, display);
    Str url = fromStr(text, true);
    scrambleUrlCredentials(url);
    Str list = fromStr(text, true);
    scrambleProxyList(list);
    if (!text.empty()) {
        // Anything built from a full URL stays one request line.
        http.buildRequest(text, RequestKind::get);
    }

    Str token = fromStr(text, true);
    bool isToken = unscrambleText(token) != 0;
    Str again = fromStr(text, true);
    scrambleText(again);
    // A token made of any plain text reads back as that text.
    if (!isToken && (!unscrambleText(again) || again.differs(text))) std::abort();
    return 0;
}
