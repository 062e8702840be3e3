#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "net/ConnectionSettings.h"
#include "platform/Sockets.h"

// A SOCKS4/4a or SOCKS5 proxy (the one of the settings) as a filter on the
// stream below: connecting asks the proxy for the target, by address, or by
// name when the name does not resolve here; after that the bytes pass
// through. It also makes the data connection of active FTP, where the proxy
// listens for the server (BIND).
class SocksStream final : public PassThroughStream {
  public:
    SocksStream(ByteStream& below, const ConnectionSettings& settings, bool version5)
        : PassThroughStream(below), settings_(settings), version5_(version5) {}

    bool connect(const Str& host, std::int32_t port, int timeoutMs) override;

    // Asks the proxy to listen for a connection from the server at `host`,
    // `port`: true and the address where the proxy listens, or false (closed).
    bool bind(const Str& host, std::int32_t port, platform::SocketAddress& at);
    // After a bind: true when the proxy reports that the server it was asked
    // to listen for has connected, from that server's address.
    bool readBindReply();

  private:
    const ConnectionSettings& settings_;
    bool version5_;
    std::uint32_t server_ = 0; // the address of the server a bind listens for; 0: not known
};
