#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

// Process-wide count of socket holders. The first acquire starts the system's
// socket library (Windows Sockets 2.2); the release that brings the count back
// to zero cleans it up. Natively both only count. Acquire returns false when the
// library could not be started (the count is then unchanged).
bool acquireSockets(int count);
void releaseSockets(int count);

// An IPv4 address and port, both in host byte order. Zero for both means
// "not resolved".
struct SocketAddress {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// Looks `host` up (a name or a dotted address) and takes its first IPv4 address.
bool resolveHost(const char* host, std::uint16_t port, SocketAddress& out);
// The dotted form of an address ("192.168.1.23") into `buffer` (at least 16 bytes).
void dottedAddress(std::uint32_t address, char* buffer, std::size_t size);

// Results of receive and send calls below zero.
constexpr long socketError = -1;
constexpr long socketTimedOut = -2;

// One TCP socket. Owns its handle and closes it on destruction; not copyable.
// Every call belongs to the owning thread except `shutDown`, which another
// thread may make to end a blocked connect, accept, receive or send at once.
// Only the owner closes the handle, so its number is never reused under a call
// still running on it.
class Socket {
  public:
    Socket() = default;
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool isOpen() const { return handle_.load() != invalidHandle; }
    // Shuts down both directions and closes; false when it was not open.
    bool close();
    // From another thread: shuts the connection down both ways (a connect in
    // progress fails), leaving the handle open until the owner closes it. The
    // owner's calls on it fail from then on.
    void shutDown();

    // Closes any open socket, creates a new one and connects it. `timeoutMs` 0
    // waits as long as the system does; otherwise gives up after that long.
    bool connect(const SocketAddress& to, int timeoutMs);
    // Sends every byte; false on an error or a closed socket.
    bool sendAll(const void* data, std::size_t count);
    // One receive: bytes received, 0 when the peer has closed, socketError, or
    // socketTimedOut when nothing arrived within `timeoutMs` (0 or less: no limit).
    // With `peek` the bytes stay queued for the next receive.
    long receive(void* buffer, std::size_t size, int timeoutMs, bool peek = false);

    // Addresses of the two ends; false when they cannot be read (not connected).
    bool peerAddress(SocketAddress& out) const;
    bool localAddress(SocketAddress& out) const;

    // Active-mode data connections: a listening socket bound to `at` (port 0:
    // any free port; the bound address is read back into `at`), and the one
    // connection accepted on it into `into`.
    bool listenOn(SocketAddress& at);
    bool accept(Socket& into, int timeoutMs);

  private:
    static constexpr std::intptr_t invalidHandle = -1;

    // Takes a new handle under the guard; a stop made before it is forgotten.
    void adopt(std::intptr_t handle) {
        std::lock_guard<std::mutex> lock(guard_);
        stopped_.store(false);
        receiveLimit_ = 0;
        handle_.store(handle);
    }
    // Drops the handle under the guard and gives it back for closing.
    std::intptr_t release() {
        std::lock_guard<std::mutex> lock(guard_);
        return handle_.exchange(invalidHandle);
    }

    std::atomic<std::intptr_t> handle_{invalidHandle};
    // Set by `shutDown`, cleared when a new handle is taken: the connection was
    // ended from outside, so an orderly end seen now is none.
    std::atomic<bool> stopped_{false};
    // Keeps `shutDown` from reaching a handle number the owner has just closed
    // (and the system may have handed out again).
    std::mutex guard_;
    // The receive limit last set on the handle, where the system keeps it as a
    // socket option (natively); saves a call per receive.
    int receiveLimit_ = 0;
};

} // namespace platform
