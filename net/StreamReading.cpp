/*
 * Turns a stream's partial receives into single, exact-count and line reads. The exact read loops
 * over the single one; the line read peeks, then consumes through the exact read. The time limit
 * restarts with each receive.
 */
#include "net/StreamReading.h"

std::int32_t receiveSome(ByteStream& from, void* buffer, std::int32_t size, std::int32_t timeoutMs,
                         std::int32_t& timedOut) {
    if (size <= 0) return 0;
    long n = from.receive(buffer, static_cast<std::size_t>(size), timeoutMs, false);
    timedOut = n == platform::socketTimedOut ? 1 : 0;
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

int receiveExactly(ByteStream& from, void* buffer, std::int32_t count, std::int32_t timeoutMs,
                   std::int32_t& timedOut) {
    auto* p = static_cast<char*>(buffer);
    // A count of zero or less succeeds without a receive and leaves `timedOut` unchanged.
    while (count > 0) {
        std::int32_t n = receiveSome(from, p, count, timeoutMs, timedOut);
        if (n <= 0) return 0;
        p += n;
        count -= n;
    }
    return 1;
}

std::int32_t readLine(ByteStream& from, char* buffer, std::int32_t size, std::int32_t timeoutMs,
                      std::int32_t& timedOut) {
    if (size <= 0) return -1;
    // Looks at what has arrived, then takes exactly the bytes up to the line
    // end: two receives per line instead of one per byte, and nothing after
    // the line end is consumed (a body or the next reply follows).
    std::int32_t stored = 0;
    bool ended = false;
    while (!ended && stored < size) {
        char ahead[512];
        std::int32_t want = size - stored < 512 ? size - stored : 512;
        long n = from.receive(ahead, static_cast<std::size_t>(want), timeoutMs, true);
        timedOut = n == platform::socketTimedOut ? 1 : 0;
        if (n < 0) return -1;
        // A close ends the line too, so a result of 0 can mean an empty line or no more data.
        if (n == 0) break;
        std::int32_t take = static_cast<std::int32_t>(n);
        for (std::int32_t i = 0; i < take; ++i) {
            if (ahead[i] == '\n') {
                take = i + 1;
                ended = true;
                break;
            }
        }
        if (!receiveExactly(from, ahead, take, timeoutMs, timedOut)) return -1;
        // The LF is consumed but not stored: "OK\r\n" takes 4 bytes and stores 3.
        std::int32_t keep = ended ? take - 1 : take;
        for (std::int32_t i = 0; i < keep; ++i)
            buffer[stored++] = ahead[i];
    }
    if (ended && stored > 0 && buffer[stored - 1] == '\r') --stored;
    // With size 4, "abc\n" returns 3, but "abc\r\n" fills the buffer at the CR and returns 4, its
    // LF still unread.
    if (stored == size) {
        buffer[size - 1] = '\0';
        return size;
    }
    buffer[stored] = '\0';
    return stored;
}
