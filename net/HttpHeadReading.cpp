#include "net/HttpHeadReading.h"

#include <memory>
#include <string>
#include <vector>

#include "net/StreamReading.h"

namespace {

constexpr std::int32_t lineBufferSize = 8192;

// The head at once when it has arrived whole: 1 and its lines, 0 when it is
// to be read line by line (nothing taken), -1 on a receive error. One look at
// what has arrived: a head that is all there, in lines well within the line
// limit, is split here exactly as line-by-line reading splits it, and its
// bytes are then taken at once; anything else goes the careful way.
int takeWholeHead(ByteStream& from, std::int32_t timeoutMs, std::string& head,
                  std::int32_t& timedOut) {
    // Not zero-filled: only the bytes received are read.
    std::unique_ptr<char[]> ahead(new char[lineBufferSize]);
    long n = from.receive(ahead.get(), lineBufferSize, timeoutMs, true);
    timedOut = n == platform::socketTimedOut ? 1 : 0;
    if (n < 0) return -1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (ahead[i] != '\n') continue;
        if (i + 3 - start >= static_cast<std::size_t>(lineBufferSize)) break;
        std::size_t end = i > start && ahead[i - 1] == '\r' ? i - 1 : i;
        bool blank = end == start;
        head.append(ahead.get() + start, end - start);
        head += "\r\n";
        start = i + 1;
        if (blank)
            return receiveExactly(from, ahead.get(), static_cast<std::int32_t>(start), timeoutMs,
                                  timedOut)
                       ? 1
                       : -1;
    }
    head.clear();
    return 0;
}

} // namespace

bool readResponseHead(ByteStream& from, std::int32_t timeoutMs, Str& head, std::int32_t& timedOut) {
    head.release();
    std::string text;
    int whole = takeWholeHead(from, timeoutMs, text, timedOut);
    if (whole < 0) return false;
    // The careful way only: a whole head needs no line buffer.
    std::vector<char> line(whole == 0 ? lineBufferSize : 0);
    while (whole == 0) {
        std::int32_t n = readLine(from, line.data(), lineBufferSize, timeoutMs, timedOut);
        if (n < 0 || n == lineBufferSize ||
            static_cast<std::int64_t>(text.size()) + n + 2 > maxResponseHeadSize)
            return false;
        text.append(line.data(), static_cast<std::size_t>(n));
        text += "\r\n";
        if (n == 0) break;
    }
    head = fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
    return true;
}

bool readChunkTrailer(ByteStream& from, std::int32_t timeoutMs, std::int32_t& timedOut) {
    constexpr int maxTrailerLines = 64;
    char line[chunkLineSize];
    for (int lines = 0; lines < maxTrailerLines; ++lines) {
        std::int32_t n = readLine(from, line, chunkLineSize, timeoutMs, timedOut);
        if (n == 0) return true;
        if (n < 0 || n == chunkLineSize) return false;
    }
    return false;
}
