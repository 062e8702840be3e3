#pragma once
#include <cstddef>

#include "platform/Sockets.h"

// The byte stream a connection's exchanges run over: connect, send, receive,
// close. Normally the connection's own TCP socket (SocketStream); anything that
// behaves like a connected socket can stand in for it.
class ByteStream {
  public:
    virtual ~ByteStream() = default;

    virtual bool isOpen() const = 0;
    // Closes any open stream and connects to `to`; `timeoutMs` as for a socket.
    virtual bool connect(const platform::SocketAddress& to, int timeoutMs) = 0;
    // False when it was not open. May be called from another thread to end a
    // blocked receive or send.
    virtual bool close() = 0;
    // Sends every byte; false on an error or a closed stream.
    virtual bool sendAll(const void* data, std::size_t count) = 0;
    // As platform::Socket::receive: bytes, 0 when the peer has closed,
    // platform::socketError or platform::socketTimedOut.
    virtual long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) = 0;
};

// A TCP socket as a byte stream. The socket stays its owner's.
class SocketStream final : public ByteStream {
  public:
    explicit SocketStream(platform::Socket& socket) : socket_(socket) {}

    bool isOpen() const override { return socket_.isOpen(); }
    bool connect(const platform::SocketAddress& to, int timeoutMs) override {
        return socket_.connect(to, timeoutMs);
    }
    bool close() override { return socket_.close(); }
    bool sendAll(const void* data, std::size_t count) override {
        return socket_.sendAll(data, count);
    }
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) override {
        return socket_.receive(buffer, size, timeoutMs, peek);
    }

  private:
    platform::Socket& socket_;
};
