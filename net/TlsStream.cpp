/*
 * Connects the stream below, then runs the TLS handshake over it; the old session is dropped
 * first, and a failed handshake closes the connection.
 */
#include "net/TlsStream.h"

bool TlsStream::connect(const Str& host, std::int32_t port, int timeoutMs) {
    session_.reset();
    failure_.clear();
    if (!below_.connect(host, port, timeoutMs)) return false;
    Str name = fromStr(host, true); // zero-terminated
    if (session_.handshake(transport_, name.text(), static_cast<std::uint16_t>(port),
                           handshakeTimeoutMs_, failure_))
        return true;
    below_.close();
    return false;
}
