#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "core/Str.h"
#include "net/BodyFile.h"
#include "net/BodyPump.h"
#include "net/Connection.h"
#include "net/ConnectionSettings.h"
#include "net/HttpHeadReading.h"
#include "net/HttpHeaders.h"
#include "net/TransferState.h"

enum class RequestKind : std::int32_t { get = 0, head = 1 };

// The HTTP client: one request at a time on its own connection, directly or
// through a proxy of the settings, with redirects, Basic authentication,
// byte-range resume and chunked bodies. Plain GETs of the same origin may go
// ahead on a kept connection while an answer is read (sendAhead).
class HttpClient {
  public:
    explicit HttpClient(ConnectionSettings& settings) : settings(settings), connection(settings) {}
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    ConnectionSettings& settings;
    Connection connection;
    Str requestText;  // request line, header lines and the empty line, each ended by CR LF
    Str responseHead; // status line and header lines of the latest response, and the empty line
    Str serverHost;
    Str serverUser;
    Str serverPassword;
    std::int32_t serverPort = 0;
    // The way the current request goes: the source's route (settings'
    // proxyType), through the HTTP proxy's CONNECT tunnel instead for an
    // https target. Per request, so that a redirect to https leaves the
    // source's later plain requests on the proxy form.
    ProxyType requestProxy = ProxyType::None;
    std::int32_t keepAliveWanted = 1;
    // The latest response leaves the connection open for the next request:
    // wanted, allowed by the head (keepsConnection) and the body's end known
    // (a length, chunks, or no body at all).
    std::int32_t keepAliveGranted = 0;
    bool chunked = false;
    bool errorFlag = false;
    // After an exchange: the seconds the server asked to wait (a 429 or 503
    // with a usable Retry-After, bounded as settings.waits keeps it), or the
    // rest of a wait still running that kept the request from going out;
    // -1 when neither.
    std::int64_t retryAfter = -1;
    TransferState transfer;
    BodyPump pump{settings, transfer};

    // Builds a GET or HEAD request for a full URL, or, for a text beginning with
    // "/", replaces the path of the current request (a redirect on the same
    // server). The length of the new request text, or -1.
    std::int32_t buildRequest(const Str& url, RequestKind kind);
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
    // waits on the connection, else negative. A server still in a wait it
    // asked for (settings.waits) gets no request: -2 with retryAfter set.
    std::int32_t exchange();

    // The body of the latest response into a file, memory, or nowhere (both
    // null): bytes received, or -1.
    std::int32_t receiveBody(BodyFile* file, Str* memory);

    // Redirects and challenge answers followed within one exchange.
    static constexpr int maxFollowUps = 10;
    // The longest body of an answer that is not kept (an error, a redirect)
    // read and dropped to keep the connection; a longer one, or one of
    // unknown length, costs the connection instead.
    static constexpr std::uint32_t maxDroppedBody = 64 * 1024;

    // The origin the current request goes to (see OriginWaits.h).
    Str origin() const;

    // Pipelining: sends the GETs of `urls`, in order and in one write, ahead
    // on the open connection, which the latest answer keeps, after whatever
    // went ahead before, so that the server works on them while the current
    // answer is read. Answers come in the order of the requests: the next
    // exchange whose request is the oldest sent ahead only reads its answer,
    // and any other request first closes the connection with the answers
    // still on it. Only plain GETs of the current origin go, neither in an
    // HTTP proxy's proxy form nor after a challenge (see aheadRequestText),
    // at most maxAhead of them or maxAheadBytes. How many went.
    std::int32_t sendAhead(const std::vector<Str>& urls);
    // Requests sent ahead on the open connection and not answered yet.
    std::int32_t aheadCount();
    // The latest exchange's answer was to a request sent ahead.
    bool answeredAhead() const { return answeredAhead_; }
    // Nothing more goes ahead on this client: a server that did not answer
    // requests sent ahead, or a file that came wrong on one, gets one
    // request at a time.
    void stopSendingAhead() { aheadRefused_ = true; }
    // The request buildRequest would make for `url` on the current origin,
    // without a range; empty where a request sent ahead must not go (see
    // sendAhead).
    Str aheadRequestText(const Str& url) const;

    // Far below any socket buffer, so that sending ahead never waits for a
    // server that waits for this client to read.
    static constexpr std::int32_t maxAhead = 16;
    static constexpr std::int32_t maxAheadBytes = 8192;

  private:
    // The request text of a GET or HEAD to the current server.
    Str composeRequest(RequestKind kind, const Str& target, std::uint32_t resumeOffset) const;
    // Requests sent ahead, oldest first, on the connection of that
    // generation; live only while it is the open one.
    std::deque<Str> ahead_;
    std::uint32_t aheadConnection_ = 0;
    bool aheadRefused_ = false;
    bool answeredAhead_ = false;
    bool aheadLive();
    // The body of an answer that is not kept: dropped (see maxDroppedBody)
    // or the connection closed.
    void dropUnreadBody();
    // Of the latest response: it has no body (a HEAD, 204 or 304); its
    // Content-Length gives the body's end.
    bool bodyless_ = false;
    bool lengthFramed_ = false;
    // Keeps the wait that a 429 or 503 answer asks for with Retry-After.
    void noteRetryAfter();
    std::int32_t replaceRequestPath(const Str& path);
    std::int32_t receiveChunk(BodyFile* file, Str* memory);
    // Up to `count` bytes of the body (below 0: up to the end of the
    // connection) through the pump; sets errorFlag on a failure.
    std::int64_t receiveData(BodyFile* file, std::int64_t count, Str* memory);
};
