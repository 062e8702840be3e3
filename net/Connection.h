#pragma once
#include <atomic>
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "net/ConnectionSettings.h"
#include "net/StreamStack.h"
#include "platform/Sockets.h"

enum class SocketSide { peer, local };

// One connection of a client: a stack of streams from the socket up to the
// target, by the route of the settings, with line and exact-count reading on
// it. The settings are the client's and must outlive it. All calls run on the
// update thread, except `shutDown`, which the user-interface thread may call
// to stop a transfer.
class Connection {
  public:
    explicit Connection(const ConnectionSettings& settings)
        : settings(settings), stack_(settings) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionSettings& settings;
    // Set by a receive that failed because its time limit ran out, cleared by
    // every other receive: tells a silent peer from a broken connection.
    std::int32_t receiveTimedOut = 0;
    // The target speaks TLS (an https URL): every connection to it, direct or
    // through a SOCKS or CONNECT tunnel, starts TLS for the target's host
    // before anything else goes over it.
    bool secureTarget = false;
    // The scheme of the URL the current request names ("http", "https",
    // "ftp" through a proxy): with the host and port, the origin a connection
    // is kept for. Per request, set by the client that builds it.
    Str targetScheme;
    // Why the latest TLS start failed (a certificate check, the handshake).
    const Str& tlsFailure() const { return stack_.failure(); }

    // What the exchanges go through: the top of the connection's stack.
    ByteStream& stream() { return stack_.top(); }
    // The socket at the bottom, for its addresses.
    platform::Socket& socket() { return stack_.socket(); }
    // From another thread: ends a blocked call at once; the socket stays the
    // owner's to close. A stop is for good: no connection is opened or used
    // again after it (a context serves one cycle), so that neither a kept
    // connection found shut down nor the retry of one makes a new one.
    void shutDown() {
        shutDownAsked_ = true;
        stack_.shutDown();
    }
    bool shutDownAsked() const { return shutDownAsked_; }
    // The latest openConnection used the connection already open (one that
    // served earlier requests, which the server may have closed meanwhile).
    bool reused() const { return reused_; }
    // Counts the connections opened: what was sent on one is known to be
    // on the open one only while this is unchanged and the stream is open.
    std::uint32_t generation() const { return generation_; }
    // Puts `bottom` in the socket's place (null: back to the socket); the
    // filters of a route then stack on it. It stays the caller's and must
    // outlive its use here.
    void useBottom(ByteStream* bottom) { stack_.useBottom(bottom); }

    // Closes the connection, resolves and connects within `timeoutMs`; true when
    // connected.
    bool connectTo(const Str& host, std::int32_t port, std::int32_t timeoutMs);
    // Shuts the connection down and closes it; -1 when it was already closed.
    int close();
    // True when the address of that side can be read; otherwise closes the
    // socket.
    bool isConnected(SocketSide side);
    // The count, or -1 (closed socket or send error).
    std::int32_t sendAll(const void* bytes, std::int32_t count);
    // One receive on the connection within receiveTimeout: bytes, 0 when the
    // peer has closed, or -1.
    std::int32_t receiveSome(void* buffer, std::int32_t size);
    std::int32_t receiveSome(ByteStream& from, void* buffer, std::int32_t size,
                             std::int32_t timeoutMs);
    // Receives exactly `count` bytes: 1, or 0 when the peer closed first or a
    // receive failed.
    int receiveExactly(void* buffer, std::int32_t count);
    // One line as ::readLine, on the connection. `timeoutMs` below 0 means
    // receiveTimeout.
    std::int32_t readLine(char* buffer, std::int32_t size, std::int32_t timeoutMs = -1);

    // A usable connection to host:port, through the proxy of `type` (the
    // settings' proxyType without one, TLS by secureTarget); a connection
    // still open on the same route (see Route.h) to the same origin
    // (targetScheme, host, port) is used again, any other is closed
    // first. 0 or -1.
    int openConnection(const Str& host, std::int32_t port);
    int openConnection(const Str& host, std::int32_t port, ProxyType type);

  private:
    StreamStack stack_;
    // The origin the open connection was made for: even on a proxy's route,
    // which serves every target, a connection stays with one origin.
    Str origin_;
    bool reused_ = false;
    std::uint32_t generation_ = 0;
    // Set by shutDown on any thread; read by the owner's thread.
    std::atomic<bool> shutDownAsked_{false};
};
