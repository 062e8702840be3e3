#pragma once
#include <cstdint>
#include <string>

#include "core/Str.h"
#include "net/BodyFile.h"
#include "net/Connection.h"
#include "net/HttpHeadReading.h"
#include "net/HttpHeaders.h"
#include "platform/FileTime.h"

// The state of the transfer of one resource.
struct TransferState {
    std::int32_t sizeKnown = 0;         // totalSize and remaining are known
    std::int32_t lastModifiedValid = 0; // lastModified holds the resource's time
    std::int32_t textMode = 0;          // the file moves as text (FTP)
    std::uint32_t totalSize = 0;        // size of the whole resource
    std::uint32_t resumeOffset = 0;     // where the caller asks to resume (0: the start)
    std::uint32_t position = 0;         // offset in the resource of the next byte to arrive
    std::uint32_t remaining = 0;        // body bytes still expected from the current response
    std::uint32_t expectedTotal = 0;    // total size recorded in a partial file's trailer
    platform::FileTime lastModified = 0;
    std::int32_t headRequest = 0; // the current request uses HEAD
};

enum class RequestKind : std::int32_t { get = 0, head = 1 };

// The HTTP client layer: one request at a time, directly or through a proxy,
// with redirects, Basic authentication, byte-range resume, and the body pump
// that the FTP layer shares.
class HttpConnection : public Connection {
  public:
    Str requestText;  // request line, header lines and the empty line, each ended by CR LF
    Str responseHead; // status line and header lines of the latest response, and the empty line
    Str serverHost;
    Str serverUser;
    Str serverPassword;
    std::int32_t serverPort = 0;
    std::int32_t keepAliveWanted = 1;
    std::int32_t keepAliveGranted = 0;
    std::int32_t chunked = 0;
    std::int32_t errorFlag = 0;
    TransferState transfer;
    std::int32_t bufferSize = 2048; // bytes per receive or send of the pump; 0 means 2,048

    // Builds a GET or HEAD request for a full URL, or, for a text beginning with
    // "/", replaces the path of the current request (a redirect on the same
    // server). The length of the new request text, or -1.
    std::int32_t buildRequest(const Str& url, std::int32_t kind);
    // Sets, replaces (value not empty) or removes (value empty) occurrence `n`
    // of a request header.
    void setHeader(const char* name, const Str& value, std::int32_t n = 0) {
        ::setHeader(requestText, name, value, n);
    }
    // The trimmed value of occurrence `n` of a header of the response (or of the
    // request), or empty.
    Str getHeader(const char* name, bool fromRequest, std::int32_t n = 0) const {
        return ::getHeader(fromRequest ? requestText : responseHead, name, n);
    }

    // Connects if needed and sends the request; 0 with `headOnly`, otherwise
    // the status of readResponseHead; -1 on failure.
    std::int32_t sendRequest(bool headOnly);
    // Reads and parses the response head: the status, or -1.
    std::int32_t readResponseHead();
    // The parsing part of it, on the head already in responseHead (each line
    // ended by CR LF, then the empty line): the status, or -1 (errorFlag set).
    std::int32_t parseResponseHead();
    // 0 final success, 1 send again, -1 failure, -2 status not handled.
    std::int32_t handleStatus(std::int32_t status);
    // Sends the request and follows redirects and challenges (at most
    // maxFollowUps of them): 0 when a final success status arrived and its body
    // waits on the socket, else negative.
    std::int32_t exchange();

    // The body of the latest response into a file, memory, or nowhere (both
    // null): bytes received, or -1.
    std::int32_t receiveBody(BodyFile* file, Str* memory);
    // Up to `count` bytes (below 0: up to the end of the connection) from
    // `from` into a file, memory or nowhere; bytes received, or -1.
    std::int64_t receiveData(BodyFile* file, std::int64_t count, Str* memory, ByteStream& from);
    // `count` bytes from a file, or from memory (cut to its length), to `to`;
    // bytes sent, or -1.
    std::int64_t sendData(platform::File* file, std::int64_t count, const Str* memory,
                          ByteStream& to);

    // Redirects and challenge answers followed within one exchange.
    static constexpr int maxFollowUps = 10;
    // The longest response head, all lines together; a longer one fails.
    static constexpr std::int32_t maxResponseHead = maxResponseHeadSize;
    // The longest body taken into memory; a longer one fails.
    static constexpr std::int64_t maxMemoryBody = 64 * 1024 * 1024;

  private:
    std::int32_t replaceRequestPath(const Str& path);
    std::int32_t receiveChunk(BodyFile* file, Str* memory);
    bool storeBlock(BodyFile& file, char* block, std::int32_t count);
};
