#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "platform/Sockets.h"

// `host` at `port` as an address: false (and the address all zeros) when the
// name does not resolve here or the port does not fit 16 bits.
bool resolveEndpoint(const Str& host, std::int32_t port, platform::SocketAddress& out);

// The bottom of every stack: a TCP socket of its own as a byte stream.
class SocketStream final : public ByteStream {
  public:
    bool isOpen() const override { return socket_.isOpen(); }
    bool connect(const Str& host, std::int32_t port, int timeoutMs) override;
    bool close() override { return socket_.close(); }
    bool sendAll(const void* data, std::size_t count) override {
        return socket_.sendAll(data, count);
    }
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) override {
        return socket_.receive(buffer, size, timeoutMs, peek);
    }

    // For its addresses, listening and accepting.
    platform::Socket& socket() { return socket_; }
    const platform::Socket& socket() const { return socket_; }
    // From another thread: ends a blocked call at once (see platform::Socket).
    void shutDown() { socket_.shutDown(); }

  private:
    platform::Socket socket_;
};
