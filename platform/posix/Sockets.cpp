#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/SocketAddressing.h"

namespace platform {

namespace {

std::atomic<int> socketUsers{0};

// Requests and replies are written whole, so Nagle's rule only delays them: a
// small write after another (a TLS Finished, then the request) would wait for
// the peer's delayed acknowledgement, about 40 ms on every connection.
void sendAtOnce(int fd) {
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

bool setBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Waits for `events` on `fd`: 1 ready, 0 timed out, -1 error.
int waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        return r < 0 ? -1 : (r == 0 ? 0 : 1);
    }
}

} // namespace

bool acquireSockets(int count) {
    socketUsers += count;
    return true;
}

void releaseSockets(int count) {
    socketUsers -= count;
}

bool Socket::close() {
    std::intptr_t h = release();
    if (h == invalidHandle) return false;
    int fd = static_cast<int>(h);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return true;
}

void Socket::shutDown() {
    std::lock_guard<std::mutex> lock(guard_);
    stopped_.store(true);
    std::intptr_t h = handle_.load();
    // Also wakes a connect in progress and a blocked accept: the socket is
    // disconnected, and the waits below see the stop.
    if (h != invalidHandle) ::shutdown(static_cast<int>(h), SHUT_RDWR);
}

bool Socket::connect(const SocketAddress& to, int timeoutMs) {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Held from the start, so that a stop from another thread reaches the
    // connect in progress.
    adopt(fd);
    sockaddr_in sa = toSockaddr(to);
    bool ok;
    if (timeoutMs <= 0) {
        int r;
        do {
            r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        } while (r < 0 && errno == EINTR && !stopped_.load());
        ok = r == 0;
    } else {
        ok = setBlocking(fd, false);
        if (ok && ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ok = errno == EINPROGRESS && waitFor(fd, POLLOUT, timeoutMs) == 1;
            // Writable also reports a refused connection: the pending error tells.
            int error = 0;
            socklen_t len = sizeof error;
            if (ok) ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        if (ok) ok = setBlocking(fd, true);
    }
    if (!ok || stopped_.load()) {
        close();
        return false;
    }
    sendAtOnce(fd);
    return true;
}

bool Socket::sendAll(const void* data, std::size_t count) {
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        std::intptr_t h = handle_.load();
        if (h == invalidHandle) return false;
        ssize_t n = ::send(static_cast<int>(h), p, count, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

long Socket::receive(void* buffer, std::size_t size, int timeoutMs, bool peek) {
    std::intptr_t h = handle_.load();
    if (h == invalidHandle) return socketError;
    int fd = static_cast<int>(h);
    if (timeoutMs < 0) timeoutMs = 0;
    // The limit is a socket option here, set only when it changes, so a receive
    // costs one system call.
    if (timeoutMs != receiveLimit_) {
        timeval tv{};
        tv.tv_sec = timeoutMs / 1000;
        tv.tv_usec = (timeoutMs % 1000) * 1000;
        if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return socketError;
        receiveLimit_ = timeoutMs;
    }
    for (;;) {
        ssize_t n = ::recv(fd, buffer, size, peek ? MSG_PEEK : 0);
        // A stop from another thread shows here as an orderly end: it is not one.
        if (n == 0 && stopped_.load()) return socketError;
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return socketTimedOut;
        return socketError;
    }
}

bool Socket::listenOn(SocketAddress& at) {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in sa = toSockaddr(at);
    socklen_t len = sizeof sa;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return false;
    }
    at = fromSockaddr(sa);
    adopt(fd);
    return true;
}

bool Socket::accept(Socket& into, int timeoutMs) {
    std::intptr_t h = handle_.load();
    if (h == invalidHandle) return false;
    int fd = static_cast<int>(h);
    if (timeoutMs > 0 && waitFor(fd, POLLIN, timeoutMs) != 1) return false;
    int client;
    do {
        client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    } while (client < 0 && errno == EINTR);
    if (client < 0) return false;
    if (stopped_.load()) {
        ::close(client);
        return false;
    }
    sendAtOnce(client);
    into.close();
    into.adopt(client);
    return true;
}

} // namespace platform
