#pragma once
#include <cstdint>
#include <string>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "platform/Tls.h"

// TLS as a filter on a byte stream (the socket, or the tunnel of a SOCKS or
// CONNECT proxy on it): connecting connects the stream below to the target
// and starts TLS for the target's host; what goes through it then is
// encrypted on the way down and decrypted on the way up. The session is only
// touched on the connection's own thread.
class TlsStream final : public ByteStream {
  public:
    // `handshakeTimeoutMs` bounds each receive of the handshake.
    TlsStream(ByteStream& below, std::int32_t handshakeTimeoutMs)
        : below_(below), transport_(below), handshakeTimeoutMs_(handshakeTimeoutMs) {}

    bool isOpen() const override { return below_.isOpen(); }
    // False with failure() set when the handshake or a check of the
    // certificate fails; the stream below is closed then.
    bool connect(const Str& host, std::int32_t port, int timeoutMs) override;
    bool close() override { return below_.close(); }
    bool sendAll(const void* data, std::size_t count) override {
        return session_.sendAll(data, count);
    }
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) override {
        return session_.receive(buffer, size, timeoutMs, peek);
    }

    // Why the latest handshake failed (a certificate check, the handshake).
    const std::string& failure() const { return failure_; }

  private:
    struct Below final : platform::TlsTransport {
        explicit Below(ByteStream& stream) : stream(stream) {}
        bool sendAll(const void* data, std::size_t count) override {
            return stream.sendAll(data, count);
        }
        long receive(void* buffer, std::size_t size, int timeoutMs) override {
            return stream.receive(buffer, size, timeoutMs, false);
        }
        ByteStream& stream;
    };

    ByteStream& below_;
    Below transport_;
    std::int32_t handshakeTimeoutMs_;
    platform::TlsSession session_;
    std::string failure_;
};
