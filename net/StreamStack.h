#pragma once
#include <cstdint>
#include <optional>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "net/ConnectTunnelStream.h"
#include "net/ConnectionSettings.h"
#include "net/Route.h"
#include "net/SocketStream.h"
#include "net/SocksStream.h"
#include "net/TlsStream.h"
#include "platform/Sockets.h"

// One connection as a stack of streams: a socket at the bottom, then the
// proxy's filter for the route (SOCKS or a CONNECT tunnel), then TLS when the
// target speaks it. The proxy comes from the settings, which must outlive the
// stack. Every call runs on the owner's thread except `shutDown`.
class StreamStack {
  public:
    explicit StreamStack(const ConnectionSettings& settings);
    ~StreamStack();
    StreamStack(const StreamStack&) = delete;
    StreamStack& operator=(const StreamStack&) = delete;

    // Puts `bottom` in the socket's place (null: back to the socket), for a
    // peer played from a script. It stays the caller's and must outlive its
    // use here.
    void useBottom(ByteStream* bottom);

    // Closes what is open and builds the stack to `host` at `port` by
    // `route`: directly, to the proxy itself (an HTTP or FTP proxy, which are
    // told the target by the request or the logon), or through a SOCKS or
    // CONNECT tunnel; with `secure` TLS for the target goes on top. False
    // (closed) when any layer fails; then failure() tells why when TLS was
    // the cause.
    bool open(ProxyType route, const Str& host, std::int32_t port, bool secure);
    // The route of the latest open() that succeeded; a default route (None,
    // no target) after anything else, which no open() ever asks for.
    const Route& route() const { return route_; }
    // Closes what is open and connects the bottom to `host` at `port` within
    // `timeoutMs`, with nothing on top.
    bool openDirect(const Str& host, std::int32_t port, int timeoutMs);
    // Active FTP behind a SOCKS proxy: a new connection to the proxy of
    // `route` that asks it to listen for the server at `host`, `port`; true
    // and where the proxy listens.
    bool openBind(ProxyType route, const Str& host, std::int32_t port, platform::SocketAddress& at);
    // After openBind: true when the proxy reports that the server has connected.
    bool readBindReply();

    // What the exchanges go through: the top of the stack.
    ByteStream& top() { return *top_; }
    bool isOpen() const { return top_->isOpen(); }
    // Closes the connection; false when it was not open.
    bool close();
    // From another thread: shuts the socket down, which ends a blocked call
    // at once. The socket stays the owner's to close.
    void shutDown() { socketStream_.shutDown(); }

    // The bottom socket, for its addresses, listening and accepting.
    platform::Socket& socket() { return socketStream_.socket(); }
    const platform::Socket& socket() const { return socketStream_.socket(); }
    // Why the latest start of TLS failed; empty after one that succeeded.
    const Str& failure() const { return failure_; }

  private:
    // Closes the bottom and takes the filters off it.
    void clear();

    const ConnectionSettings& settings_;
    // A member for the stack's whole life, so that a shutDown from another
    // thread never reaches a socket the owner is destroying.
    SocketStream socketStream_;
    ByteStream* bottom_ = &socketStream_;
    std::optional<SocksStream> socks_;
    std::optional<ConnectTunnelStream> tunnel_;
    std::optional<TlsStream> tls_;
    ByteStream* top_ = &socketStream_;
    Str failure_;
    Route route_;
};
