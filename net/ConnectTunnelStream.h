#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "net/ConnectionSettings.h"

// The tunnel of an HTTP proxy (the one of the settings) as a filter on the
// stream below: connecting sends "CONNECT host:port" to the proxy, answers
// one Basic challenge with the proxy credentials, and after the proxy's 200
// the bytes pass through.
class ConnectTunnelStream final : public PassThroughStream {
  public:
    ConnectTunnelStream(ByteStream& below, const ConnectionSettings& settings)
        : PassThroughStream(below), settings_(settings) {}

    bool connect(const Str& host, std::int32_t port, int timeoutMs) override;

  private:
    // The status of the proxy's answer to `request` (the stream reconnected
    // to the proxy first when it is closed), or -1.
    std::int32_t ask(const Str& request, int timeoutMs, Str& head);
    // Reads and drops the body of a refusal so that the connection can carry
    // the next request; false when it cannot.
    bool dropBody(const Str& head);

    const ConnectionSettings& settings_;
};
