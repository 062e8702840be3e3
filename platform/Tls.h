#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a TLS session runs over: a connected byte stream.
class TlsTransport {
  public:
    virtual ~TlsTransport() = default;
    // Sends every byte; false on an error.
    virtual bool sendAll(const void* data, std::size_t count) = 0;
    // As Socket::receive: bytes, 0 when the peer has closed, socketError or
    // socketTimedOut.
    virtual long receive(void* buffer, std::size_t size, int timeoutMs) = 0;
};

// The client side of one TLS connection on the system's own TLS stack (OpenSSL
// natively, Schannel on Windows). The server's certificate must chain to a
// root the system trusts and name the host; TLS 1.2 at least. There is no way
// to skip these checks. Runs on one thread; another thread ends a blocked call
// by closing the transport under it.
class TlsSession {
  public:
    TlsSession();
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // The handshake for `host` (a name or a dotted address) at `port` over
    // `over`, each receive bounded by `timeoutMs`. False with a short reason (a
    // failed check, a refused handshake, a broken connection); the session is
    // then not usable. A session this process verified earlier with the same
    // host and port is offered for resumption, which spares the server's
    // certificate on each of many short connections; one never verified for
    // that host and port is never offered.
    bool handshake(TlsTransport& over, const char* host, std::uint16_t port, int timeoutMs,
                   std::string& reason);
    bool active() const;
    // Whether the latest handshake resumed an earlier session.
    bool resumed() const;
    // Encrypts and sends every byte; false on an error.
    bool sendAll(const void* data, std::size_t count);
    // Receives and decrypts: bytes, 0 when the server ended the session,
    // socketError (a broken session, or a connection cut without the TLS end)
    // or socketTimedOut. With `peek` the bytes stay for the next receive.
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek);
    // Drops the session (its connection is the transport's business).
    void reset();

    // The implementation's own state.
    struct State;

  private:
    std::unique_ptr<State> state_;
};

} // namespace platform
