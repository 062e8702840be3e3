#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "net/TlsStream.h"
#include "net/TransferProgress.h"
#include "platform/Sockets.h"

// How a connection reaches its target. Kept in memory only.
enum class ProxyType : std::int32_t {
    None = 0,         // directly to the target
    Http = 1,         // to the proxy; HTTP requests name the full URL
    HttpsConnect = 2, // to the proxy, which opens a tunnel on CONNECT
    Socks4 = 3,       // SOCKS4, or SOCKS4a when the target name does not resolve here
    Socks5 = 4,       // SOCKS5, optionally with user name and password
    FtpProxy = 5,     // to the proxy; the FTP logon names the target
};

enum class SocketSide { peer, local };

// The socket layer under the HTTP and FTP clients: the first layer of the
// network state of one update cycle. All calls run on the update thread, except
// `close`, which the user-interface thread may call to stop a transfer.
class Connection {
  public:
    Connection();
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    platform::Socket socket;
    ProxyType proxyType = ProxyType::None;
    Str proxyList;
    Str urlScheme;
    Str bypassList;
    Str userAgent;
    Str tunnelHost;
    Str proxyHost;
    Str proxyUser;
    Str proxyPassword;
    std::int32_t proxyPort = 0;
    std::int32_t tunnelPort = 0;
    std::int32_t connectTimeout = 5000;  // ms; 0: as long as the system waits
    std::int32_t receiveTimeout = 20000; // ms; every receive is bounded by it
    // Told about every block of a file body that moves; none by default.
    TransferProgress* progress = nullptr;
    // Set by a receive that failed because its time limit ran out, cleared by
    // every other receive: tells a silent peer from a broken connection.
    std::int32_t receiveTimedOut = 0;
    // The target speaks TLS (an https URL): every connection to it, direct or
    // through a SOCKS or CONNECT tunnel, starts TLS for the target's host
    // before anything else goes over it.
    std::int32_t secureTarget = 0;
    // Why the latest TLS start failed (a certificate check, the handshake).
    Str tlsFailure;

    // What the exchanges on the own socket go through: the socket itself,
    // unless another stream was put in its place. The socket's addresses and
    // the data connections of FTP stay the socket's own business.
    ByteStream& stream() { return *stream_; }
    // Puts `replacement` in the socket's place (null: back to the socket). The
    // stream stays the caller's and must outlive its use here.
    void useStream(ByteStream* replacement) {
        stream_ = replacement ? replacement : &socketStream_;
    }

    // 0 and the address (port from `port`), or -1 with the address all zeros.
    int resolve(const Str& host, std::int32_t port, platform::SocketAddress& out);
    // Closes the socket, resolves and connects within `timeoutMs`; 0 or -1.
    int connectTo(const Str& host, std::int32_t port, std::int32_t timeoutMs);
    // Shuts the socket down and closes it; -1 when it was already closed.
    int close();
    // 1 when the address of that side can be read; otherwise closes the socket, 0.
    int isConnected(SocketSide side);
    // The count, or -1 (closed socket or send error).
    std::int32_t sendAll(const void* bytes, std::int32_t count);
    // One receive on the own socket within receiveTimeout: bytes, 0 when the
    // peer has closed, or -1.
    std::int32_t receiveSome(void* buffer, std::int32_t size);
    std::int32_t receiveSome(ByteStream& from, void* buffer, std::int32_t size,
                             std::int32_t timeoutMs);
    // Receives exactly `count` bytes: 1, or 0 when the peer closed first or a
    // receive failed.
    int receiveExactly(void* buffer, std::int32_t count);
    // One line, a byte per receive so nothing after it is consumed. Stops at LF
    // (a CR just before it is dropped), when the peer closes, or when `size`
    // characters are stored: then returns `size` with the last one overwritten
    // by the terminator, which marks an overlong line. Otherwise the count of
    // characters kept, or -1. `timeoutMs` below 0 means receiveTimeout.
    std::int32_t readLine(char* buffer, std::int32_t size, std::int32_t timeoutMs = -1);

    // A usable connection to host:port, through the proxy of `type` (the own
    // proxyType without one); reuses a connected socket without looking at its
    // target. 0 or -1. The form with a socket works on that socket instead
    // (the data connections of FTP).
    int openConnection(const Str& host, std::int32_t port);
    int openConnection(const Str& host, std::int32_t port, ProxyType type);
    int openConnection(const Str& host, std::int32_t port, ProxyType type, platform::Socket& on);

    // Active FTP behind SOCKS, on `on`: asks the proxy to listen for the server
    // of the tunnel target; 0 and the address where the proxy listens, or -1.
    int openSocksBind(platform::Socket& on, platform::SocketAddress& out);
    // 0 when the proxy reports that the server has connected to the bound port.
    int readSocksBindReply(platform::Socket& on);

  protected:
    // The CONNECT tunnel to tunnelHost:tunnelPort, made with the request
    // operations of the HTTP layer; 0 or -1 (socket closed).
    virtual int openConnectTunnel() { return -1; }

  private:
    SocketStream socketStream_{socket};
    TlsStream tlsStream_{socketStream_};
    ByteStream* stream_ = &socketStream_;

    // `secure`: start TLS for `host` once the path to it is open.
    int openOnOwnSocket(const Str& host, std::int32_t port, ProxyType type, bool secure);
    int openPath(const Str& host, std::int32_t port, ProxyType type);
};
