// Reading and parsing the response head.
#include <string>
#include <vector>

#include "core/Numbers.h"
#include "net/HttpConnection.h"
#include "net/HttpDate.h"

namespace {

constexpr std::int32_t lineBufferSize = 8192;

// Leading decimal digits of `text` from `start` as a 32-bit size; false when
// the number does not fit (sizes of 4 GiB and more are not supported).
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

} // namespace

int HttpConnection::takeWholeHead(std::string& head) {
    // One look at what has arrived. A head that is all there, in lines well
    // within the line limit, is split here exactly as line-by-line reading
    // splits it, and its bytes are then taken at once; anything else goes the
    // careful way.
    std::vector<char> ahead(lineBufferSize);
    long n = stream().receive(ahead.data(), ahead.size(), receiveTimeout, true);
    receiveTimedOut = n == platform::socketTimedOut ? 1 : 0;
    if (n < 0) return -1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (ahead[i] != '\n') continue;
        if (i + 3 - start >= static_cast<std::size_t>(lineBufferSize)) break;
        std::size_t end = i > start && ahead[i - 1] == '\r' ? i - 1 : i;
        bool blank = end == start;
        head.append(ahead.data() + start, end - start);
        head += "\r\n";
        start = i + 1;
        if (blank) return receiveExactly(ahead.data(), static_cast<std::int32_t>(start)) ? 1 : -1;
    }
    head.clear();
    return 0;
}

std::int32_t HttpConnection::readResponseHead() {
    errorFlag = 0;
    responseHead.release();
    std::string head;
    int whole = takeWholeHead(head);
    if (whole < 0) {
        // A peer that went silent leaves nothing worth reusing.
        if (receiveTimedOut) close();
        errorFlag = 1;
        return -1;
    }
    std::vector<char> line(lineBufferSize);
    while (whole == 0) {
        std::int32_t n = readLine(line.data(), lineBufferSize);
        if (n < 0 || n == lineBufferSize ||
            static_cast<std::int64_t>(head.size()) + n + 2 > maxResponseHead) {
            // A peer that went silent leaves nothing worth reusing.
            if (n < 0 && receiveTimedOut) close();
            errorFlag = 1;
            return -1;
        }
        head.append(line.data(), static_cast<std::size_t>(n));
        head += "\r\n";
        if (n == 0) break;
    }
    responseHead = fromBytes(head.data(), static_cast<std::int32_t>(head.size()), true);
    return parseResponseHead();
}

std::int32_t HttpConnection::parseResponseHead() {
    if (responseHead.length < 5 || responseHead.find("HTTP/") != 0) {
        errorFlag = 1;
        return -1;
    }

    // The status: the digits after the ninth character of the status line.
    std::int32_t lineEnd = responseHead.find("\r\n");
    std::int32_t i = 9;
    while (i < lineEnd && (responseHead.chars[i] < '0' || responseHead.chars[i] > '9'))
        ++i;
    std::int32_t status = 0;
    int digits = 0;
    for (; i < lineEnd && responseHead.chars[i] >= '0' && responseHead.chars[i] <= '9'; ++i) {
        if (++digits > 3) break;
        status = status * 10 + (responseHead.chars[i] - '0');
    }
    if (digits == 0 || digits > 3) {
        errorFlag = 1;
        return -1;
    }

    chunked = getHeader("Transfer-Encoding", false).findNoCase("chunked") >= 0 ? 1 : 0;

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
            errorFlag = 1;
            return -1;
        }
        transfer.sizeKnown = 1;
        transfer.remaining = transfer.totalSize;
    }

    if (status == 206) {
        Str range = getHeader("Content-Range", false);
        if (!range.empty()) {
            std::int32_t slash = range.rfind("/");
            if (slash < 0) {
                transfer.sizeKnown = 0;
            } else {
                if (slash + 1 < range.length && range.chars[slash + 1] == '*') {
                    transfer.sizeKnown = 0;
                } else {
                    if (!parseSize(range, slash + 1, transfer.totalSize)) {
                        errorFlag = 1;
                        return -1;
                    }
                    transfer.sizeKnown = 1;
                }
                if (!parseSize(range, 6, transfer.position)) {
                    errorFlag = 1;
                    return -1;
                }
            }
        }
    } else {
        transfer.position = 0;
    }

    if (requestText.find("HEAD") == 0) {
        transfer.remaining = 0;
        transfer.totalSize = 0;
        transfer.position = 0;
        transfer.sizeKnown = 1;
    }

    Str connection = getHeader("Connection", false);
    if (connection.empty()) connection = getHeader("Proxy-Connection", false);
    keepAliveGranted = keepAliveWanted && connection.length == 10 &&
                               compareNoCase(connection.chars, "Keep-Alive", 10) == 0
                           ? 1
                           : 0;
    return status;
}
