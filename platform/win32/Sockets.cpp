#include "platform/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/SocketAddressing.h"

namespace platform {

namespace {

// Not locked beyond the atomic: sockets are created and destroyed on one thread.
std::atomic<int> socketUsers{0};

SOCKET asSocket(std::intptr_t h) {
    return static_cast<SOCKET>(h);
}

timeval toTimeval(int timeoutMs) {
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    return tv;
}

// Requests and replies are written whole, so Nagle's rule only delays them: a
// small write after another (a TLS Finished, then the request) would wait for
// the peer's delayed acknowledgement, about 200 ms on Windows.
void sendAtOnce(SOCKET s) {
    BOOL yes = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}

// Winsock's shutdown does not end a connect in progress, so every wait looks
// for a stop from another thread at least this often.
constexpr int stopCheckMs = 50;

// Waits until `s` is readable (`write`: writable, or failed as a connect does):
// 1 ready, 0 timed out, -1 error or stopped. `timeoutMs` 0 or less: no limit.
int waitReady(SOCKET s, bool write, int timeoutMs, const std::atomic<bool>& stopped) {
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (stopped.load()) return -1;
        int slice = stopCheckMs;
        if (timeoutMs > 0) {
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) return 0;
            if (deadline - now < static_cast<ULONGLONG>(slice))
                slice = static_cast<int>(deadline - now);
        }
        fd_set ready, failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        timeval tv = toTimeval(slice);
        int r = write ? select(0, nullptr, &ready, &failed, &tv)
                      : select(0, &ready, nullptr, nullptr, &tv);
        if (r == SOCKET_ERROR) return -1;
        if (r == 0) continue;
        if (stopped.load()) return -1;
        return write && !FD_ISSET(s, &ready) ? -1 : 1;
    }
}

} // namespace

bool acquireSockets(int count) {
    if (count <= 0) return true;
    if (socketUsers.load() == 0) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    }
    socketUsers += count;
    return true;
}

void releaseSockets(int count) {
    if (count <= 0 || socketUsers.load() <= 0) return;
    if ((socketUsers -= count) <= 0) {
        socketUsers = 0;
        WSACleanup();
    }
}

bool Socket::close() {
    std::intptr_t h = release();
    if (h == invalidHandle) return false;
    shutdown(asSocket(h), SD_BOTH);
    closesocket(asSocket(h));
    return true;
}

void Socket::shutDown() {
    std::lock_guard<std::mutex> lock(guard_);
    stopped_.store(true);
    std::intptr_t h = handle_.load();
    if (h != invalidHandle) shutdown(asSocket(h), SD_BOTH);
}

bool Socket::connect(const SocketAddress& to, int timeoutMs) {
    close();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    // Held from the start, so that a stop from another thread reaches the
    // connect in progress.
    adopt(static_cast<std::intptr_t>(s));
    sockaddr_in sa = toSockaddr(to);
    // Always without blocking, so the wait can look for a stop.
    u_long nonBlocking = 1;
    bool ok = ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
    if (ok && ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        ok = WSAGetLastError() == WSAEWOULDBLOCK && waitReady(s, true, timeoutMs, stopped_) == 1;
    u_long blocking = 0;
    if (ok) ok = ioctlsocket(s, FIONBIO, &blocking) == 0;
    if (!ok || stopped_.load()) {
        close();
        return false;
    }
    sendAtOnce(s);
    return true;
}

bool Socket::sendAll(const void* data, std::size_t count) {
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        std::intptr_t h = handle_.load();
        if (h == invalidHandle) return false;
        int want = count > 0x40000000u ? 0x40000000 : static_cast<int>(count);
        int n = ::send(asSocket(h), p, want, 0);
        if (n == SOCKET_ERROR) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

long Socket::receive(void* buffer, std::size_t size, int timeoutMs, bool peek) {
    std::intptr_t h = handle_.load();
    if (h == invalidHandle) return socketError;
    // A time-out of the socket option leaves a Windows socket in an undefined
    // state, so the wait is a select before the receive.
    int ready = waitReady(asSocket(h), false, timeoutMs, stopped_);
    if (ready < 0) return socketError;
    if (ready == 0) return socketTimedOut;
    int want = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
    int n = ::recv(asSocket(h), static_cast<char*>(buffer), want, peek ? MSG_PEEK : 0);
    // A stop from another thread may show as an orderly end: it is not one.
    if (n == 0 && stopped_.load()) return socketError;
    return n == SOCKET_ERROR ? socketError : static_cast<long>(n);
}

bool Socket::listenOn(SocketAddress& at) {
    close();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    BOOL yes = TRUE;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in sa = toSockaddr(at);
    int len = sizeof sa;
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || ::listen(s, 1) != 0) {
        closesocket(s);
        return false;
    }
    at = fromSockaddr(sa);
    adopt(static_cast<std::intptr_t>(s));
    return true;
}

bool Socket::accept(Socket& into, int timeoutMs) {
    std::intptr_t h = handle_.load();
    if (h == invalidHandle) return false;
    if (waitReady(asSocket(h), false, timeoutMs, stopped_) != 1) return false;
    SOCKET client = ::accept(asSocket(h), nullptr, nullptr);
    if (client == INVALID_SOCKET) return false;
    sendAtOnce(client);
    into.close();
    into.adopt(static_cast<std::intptr_t>(client));
    return true;
}

} // namespace platform
