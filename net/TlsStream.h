#pragma once
#include <cstdint>
#include <string>

#include "net/ByteStream.h"
#include "platform/Tls.h"

// TLS as a filter on a connected byte stream (the socket, or the tunnel of a
// SOCKS or CONNECT proxy on it): what goes through it is encrypted on the way
// down and decrypted on the way up. Closing closes the stream below, which is
// what another thread may do to end a blocked call; the session itself is
// only touched on the connection's own thread.
class TlsStream final : public ByteStream {
  public:
    explicit TlsStream(ByteStream& below) : below_(below), transport_(below) {}

    // Starts TLS with `host` at `port` on the connected stream below; false
    // with the reason when the handshake or a check of the certificate fails.
    bool start(const char* host, std::uint16_t port, int timeoutMs, std::string& reason) {
        return session_.handshake(transport_, host, port, timeoutMs, reason);
    }
    // Whether the latest start resumed an earlier session with the server.
    bool resumed() const { return session_.resumed(); }

    bool isOpen() const override { return below_.isOpen(); }
    bool connect(const platform::SocketAddress& to, int timeoutMs) override {
        session_.reset();
        return below_.connect(to, timeoutMs);
    }
    bool close() override { return below_.close(); }
    bool sendAll(const void* data, std::size_t count) override {
        return session_.sendAll(data, count);
    }
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) override {
        return session_.receive(buffer, size, timeoutMs, peek);
    }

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
    platform::TlsSession session_;
};
