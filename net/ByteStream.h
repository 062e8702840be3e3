#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Str.h"
#include "platform/Sockets.h"

// The byte stream a client's exchanges run over: connect, send, receive,
// close. At the bottom a TCP socket (SocketStream); proxies and TLS are
// filters stacked on it, each a stream over the one below.
class ByteStream {
  public:
    virtual ~ByteStream() = default;

    virtual bool isOpen() const = 0;
    // Closes any open stream and connects to `host` (a name or a dotted
    // address) at `port`; `timeoutMs` bounds each connect as for a socket.
    // A filter passes the name on, so a proxy may resolve it instead of us.
    virtual bool connect(const Str& host, std::int32_t port, int timeoutMs) = 0;
    // False when it was not open.
    virtual bool close() = 0;
    // Sends every byte; false on an error or a closed stream.
    virtual bool sendAll(const void* data, std::size_t count) = 0;
    // As platform::Socket::receive: bytes, 0 when the peer has closed,
    // platform::socketError or platform::socketTimedOut.
    virtual long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) = 0;
};

// A filter on the stream below that lets the bytes pass as they are once it
// is connected (the tunnels of proxies); closing closes the stream below.
class PassThroughStream : public ByteStream {
  public:
    explicit PassThroughStream(ByteStream& below) : below_(below) {}

    bool isOpen() const override { return below_.isOpen(); }
    bool close() override { return below_.close(); }
    bool sendAll(const void* data, std::size_t count) override {
        return below_.sendAll(data, count);
    }
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek) override {
        return below_.receive(buffer, size, timeoutMs, peek);
    }

  protected:
    ByteStream& below_;
};
