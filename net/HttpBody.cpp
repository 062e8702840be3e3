// The body of a response: as long as its Content-Length, in chunks, or up to
// the end of the connection.
#include "net/HttpClient.h"
#include "net/HttpHeadReading.h"

std::int32_t HttpClient::receiveBody(BodyFile* file, Str* memory) {
    std::uint32_t start = transfer.position;
    if (bodyless_) {
        errorFlag = false;
    } else if (chunked) {
        std::int32_t r;
        do {
            r = receiveChunk(file, memory);
        } while (r > 0);
        // Chunks carry no length of their own: a known size must be reached.
        if (!errorFlag && transfer.sizeKnown && transfer.position != transfer.totalSize)
            errorFlag = true;
    } else if (transfer.sizeKnown || lengthFramed_) {
        std::int64_t n = receiveData(file, transfer.remaining, memory);
        if (n != static_cast<std::int64_t>(transfer.remaining)) errorFlag = true;
    } else {
        receiveData(file, -1, memory);
    }
    if (!keepAliveGranted || errorFlag) connection.close();
    if (errorFlag) return -1;
    return static_cast<std::int32_t>(transfer.position - start);
}

void HttpClient::dropUnreadBody() {
    if (bodyless_ && keepAliveGranted) return;
    if (keepAliveGranted && !chunked && lengthFramed_ && transfer.remaining <= maxDroppedBody)
        receiveBody(nullptr, nullptr);
    else
        connection.close();
}

std::int32_t HttpClient::receiveChunk(BodyFile* file, Str* memory) {
    errorFlag = false;
    char line[chunkLineSize];
    std::int32_t n = connection.readLine(line, chunkLineSize);
    std::uint32_t size = 0;
    if (!parseChunkSize(line, n, chunkLineSize, size)) {
        errorFlag = true;
        return -1;
    }
    // The last chunk: the trailer lines up to the empty one end the body, so
    // that a kept connection starts the next response where it begins. The
    // body is whole already; a trailer that does not end well only costs the
    // connection.
    if (size == 0) {
        if (!readChunkTrailer(connection.stream(), connection.settings.receiveTimeout,
                              connection.receiveTimedOut))
            connection.close();
        return 0;
    }
    if (receiveData(file, static_cast<std::int64_t>(size), memory) !=
        static_cast<std::int64_t>(size)) {
        errorFlag = true;
        return -1;
    }
    char crlf[2];
    if (!connection.receiveExactly(crlf, 2) || crlf[0] != '\r' || crlf[1] != '\n') {
        errorFlag = true;
        return -1;
    }
    return static_cast<std::int32_t>(size);
}

std::int64_t HttpClient::receiveData(BodyFile* file, std::int64_t count, Str* memory) {
    errorFlag = false;
    std::int64_t n =
        pump.receive(file, count, memory, connection.stream(), connection.receiveTimedOut);
    if (n < 0) errorFlag = true;
    return n;
}
