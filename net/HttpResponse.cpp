// Reading and parsing the response head.
#include "core/Numbers.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"

std::int32_t HttpClient::readResponseHead() {
    errorFlag = 0;
    if (!::readResponseHead(connection.stream(), settings.receiveTimeout, responseHead,
                            connection.receiveTimedOut)) {
        // A peer that went silent leaves nothing worth reusing.
        if (connection.receiveTimedOut) connection.close();
        errorFlag = 1;
        return -1;
    }
    return parseResponseHead();
}

std::int32_t HttpClient::parseResponseHead() {
    std::int32_t status = responseStatus(responseHead);
    if (status < 0) {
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

    keepAliveGranted = keepAliveWanted && grantsKeepAlive(responseHead) ? 1 : 0;
    return status;
}
