// Reading and parsing the response head.
#include "core/Numbers.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"

namespace {

// A run of decimal digits at `at` as a 32-bit number, `at` moved past it;
// false without digits or when it does not fit.
bool readNumber(const Str& text, std::int32_t& at, std::uint32_t& out) {
    std::uint64_t value = 0;
    std::int32_t start = at;
    for (; at < text.length && text.chars[at] >= '0' && text.chars[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text.chars[at] - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    out = static_cast<std::uint32_t>(value);
    return at > start;
}

struct ContentRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t total = 0;
    bool totalKnown = false;
};

// "bytes FIRST-LAST/TOTAL", TOTAL a number or "*"; false for anything else.
bool parseContentRange(const Str& value, ContentRange& out) {
    if (value.length < 6 || compareNoCase(value.chars, "bytes ", 6) != 0) return false;
    std::int32_t at = 6;
    if (!readNumber(value, at, out.first) || at >= value.length || value.chars[at++] != '-' ||
        !readNumber(value, at, out.last) || at >= value.length || value.chars[at++] != '/')
        return false;
    if (at < value.length && value.chars[at] == '*') {
        out.totalKnown = false;
        ++at;
    } else {
        if (!readNumber(value, at, out.total)) return false;
        out.totalKnown = true;
    }
    return at == value.length && out.last >= out.first;
}

} // namespace

std::int32_t HttpClient::readResponseHead() {
    errorFlag = false;
    // Interim answers (1xx) have no body and come before the final one, which
    // is this request's: taken as the answer, they would leave it on the
    // connection for the next request. A few are passed over; a switch of
    // protocols was never asked for.
    constexpr int interimLimit = 8;
    for (int interim = 0;; ++interim) {
        if (!::readResponseHead(connection.stream(), settings.receiveTimeout, responseHead,
                                connection.receiveTimedOut)) {
            // A peer that went silent leaves nothing worth reusing.
            if (connection.receiveTimedOut) connection.close();
            errorFlag = true;
            return -1;
        }
        std::int32_t status = responseStatus(responseHead);
        if (status < 100 || status >= 200) break;
        if (status == 101 || interim == interimLimit) {
            connection.close();
            errorFlag = true;
            return -1;
        }
    }
    std::int32_t status = parseResponseHead();
    // A head that arrived but makes no sense: the server answered, so this is
    // no dropped kept-alive connection to be tried again (that one gives no
    // line at all), and nothing after the head can be read as a body.
    if (status < 0 && responseHead.length > 2) connection.close();
    return status;
}

std::int32_t HttpClient::parseResponseHead() {
    std::int32_t status = responseStatus(responseHead);
    if (status < 0) {
        errorFlag = true;
        return -1;
    }

    chunked = getHeader("Transfer-Encoding", false).findNoCase("chunked") >= 0;
    const bool headRequest = requestText.find("HEAD") == 0;
    bodyless_ = headRequest || status == 204 || status == 304;

    transfer.lastModifiedValid = 0;
    Str modified = getHeader("Last-Modified", false);
    CalendarTime time;
    if (!modified.empty() && parseHttpDate(modified, time) &&
        calendarToFileTime(time, transfer.lastModified))
        transfer.lastModifiedValid = 1;

    transfer.sizeKnown = 0;
    Str length = getHeader("Content-Length", false);
    if (!length.empty()) {
        if (!parseSize(length, 0, transfer.totalSize)) {
            errorFlag = true;
            return -1;
        }
        transfer.sizeKnown = 1;
        transfer.remaining = transfer.totalSize;
    }
    lengthFramed_ = transfer.sizeKnown != 0;

    if (status == 206) {
        // The part is written where it says it starts, so it must be the part
        // asked for: from the offset of the request's range (0 without one)
        // to the end of the resource, and as long as the range says.
        ContentRange range;
        bool usable = parseContentRange(getHeader("Content-Range", false), range) &&
                      range.first == transfer.resumeOffset;
        std::uint64_t partLength = static_cast<std::uint64_t>(range.last) - range.first + 1;
        if (usable && range.totalKnown)
            usable = static_cast<std::uint64_t>(range.last) + 1 == range.total;
        // Content-Length, when given, counts the same bytes.
        if (usable && transfer.sizeKnown) usable = transfer.totalSize == partLength;
        if (!usable || partLength > 0xFFFFFFFFu) {
            errorFlag = true;
            return -1;
        }
        transfer.position = range.first;
        transfer.remaining = static_cast<std::uint32_t>(partLength);
        transfer.totalSize = range.total;
        transfer.sizeKnown = range.totalKnown ? 1 : 0;
    } else {
        transfer.position = 0;
    }

    if (headRequest) {
        transfer.remaining = 0;
        transfer.totalSize = 0;
        transfer.position = 0;
        transfer.sizeKnown = 1;
    }

    // A body that runs to the end of the connection ends it.
    bool endKnown = bodyless_ || chunked || lengthFramed_;
    keepAliveGranted = keepAliveWanted && endKnown && keepsConnection(responseHead) ? 1 : 0;
    return status;
}
