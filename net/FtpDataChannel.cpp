// The data connection of one RETR or STOR: passive (PASV, we connect) or
// active (PORT, the server connects to us or to our SOCKS proxy's bound port).
#include <chrono>
#include <cstdio>

#include "net/FtpClient.h"

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The six numbers of a PASV reply: "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)".
// Each is a run of digits followed by one character; all must be bytes.
bool parsePasvReply(const Str& reply, unsigned (&numbers)[6]) {
    std::int32_t i = 4;
    while (i < reply.length && (reply.chars[i] < '0' || reply.chars[i] > '9'))
        ++i;
    if (i >= reply.length) return false;
    for (unsigned& n : numbers) {
        std::int32_t start = i;
        n = 0;
        while (i < reply.length && reply.chars[i] >= '0' && reply.chars[i] <= '9' && i - start < 4)
            n = n * 10 + static_cast<unsigned>(reply.chars[i++] - '0');
        if (i == start || n > 255) return false;
        ++i; // the separator after the number
    }
    return true;
}

Str dotted(std::uint32_t address) {
    char text[16];
    platform::dottedAddress(address, text, sizeof text);
    return fromText(text, true);
}

} // namespace

bool FtpClient::passiveMode() const {
    // A tunnel carries no connections towards us.
    if (settings.proxyType == ProxyType::Http || settings.proxyType == ProxyType::HttpsConnect)
        return true;
    return passive != 0;
}

bool FtpClient::openPassiveData() {
    if (sendCommand(Str::borrow("PASV")) != 2) return false;
    unsigned n[6];
    if (!parsePasvReply(lastReply, n)) return false;
    std::int32_t port = static_cast<std::int32_t>(n[4] * 256 + n[5]);
    Str host;
    ProxyType type = settings.proxyType;
    if (settings.proxyType == ProxyType::None || settings.proxyType == ProxyType::FtpProxy) {
        // Made directly (behind an FTP proxy too, which relays the data
        // itself): to the address the control connection leads to, whatever
        // the reply names, so a server cannot point us at a third host.
        platform::SocketAddress peer;
        if (!connection.socket().peerAddress(peer)) return false;
        host = dotted(peer.address);
        type = ProxyType::None;
    } else {
        // Through a proxy the reply's address is the one the proxy can reach.
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", n[0], n[1], n[2], n[3]);
        host = fromText(text, true);
    }
    // The data connections of FTP never carry TLS.
    return dataStack_.open(type, host, port, false);
}

bool FtpClient::openActiveData() {
    platform::SocketAddress at;
    if (settings.proxyType == ProxyType::Socks4 || settings.proxyType == ProxyType::Socks5) {
        if (!dataStack_.openBind(settings.proxyType, serverHost, serverPort, at)) return false;
    } else {
        // Listen on the address the control connection leaves from.
        if (!connection.socket().localAddress(at)) return false;
        at.port = 0;
        if (!dataSocket().listenOn(at)) return false;
    }
    char line[64];
    std::snprintf(line, sizeof line, "PORT %u,%u,%u,%u,%u,%u", (at.address >> 24) & 255u,
                  (at.address >> 16) & 255u, (at.address >> 8) & 255u, at.address & 255u,
                  (at.port >> 8) & 255u, at.port & 255u);
    if (sendCommand(Str::borrow(line)) == 2) return true;
    dataStack_.close();
    return false;
}

bool FtpClient::openDataChannel() {
    if (!connection.stream().isOpen()) return false;
    closeDataSockets();
    return passiveMode() ? openPassiveData() : openActiveData();
}

ByteStream* FtpClient::dataConnection() {
    if (passiveMode()) return &dataStack_.top();
    if (settings.proxyType == ProxyType::Socks4 || settings.proxyType == ProxyType::Socks5)
        return dataStack_.readBindReply() ? &dataStack_.top() : nullptr;
    // The server connects to us from the address its control connection
    // comes from (behind an FTP proxy: the proxy's). Anyone else who finds
    // the port is dropped unread, and the wait for the server goes on; it
    // gets as long as a receive would wait.
    platform::SocketAddress server;
    if (!connection.socket().peerAddress(server)) return nullptr;
    bool limited = settings.receiveTimeout > 0;
    std::int64_t deadline = nowMs() + settings.receiveTimeout;
    for (;;) {
        std::int64_t left = limited ? deadline - nowMs() : 0;
        if (limited && left <= 0) return nullptr;
        if (!dataSocket().accept(acceptedStream_.socket(), static_cast<int>(left))) return nullptr;
        platform::SocketAddress from;
        if (acceptedStream_.socket().peerAddress(from) && from.address == server.address)
            return &acceptedStream_;
        acceptedStream_.close();
    }
}

std::int64_t FtpClient::transferData(FtpDirection direction, BodyFile* toFile,
                                     platform::File* fromFile, std::int64_t count, Str* memory) {
    errorFlag = false;
    if (!dataStack_.isOpen()) return -1;
    ByteStream* data = dataConnection();
    if (!data) {
        errorFlag = true;
        closeDataSockets();
        return -1;
    }
    std::int64_t moved;
    if (direction == FtpDirection::receive) {
        moved = pump.receive(toFile, count, memory, *data, connection.receiveTimedOut);
        if (moved < 0 || (count >= 0 && moved < count)) errorFlag = true;
    } else {
        moved = pump.send(fromFile, count, memory, *data);
        if (moved < count) errorFlag = true;
    }
    // Closing the data connection ends an upload for the server.
    closeDataSockets();
    if (errorFlag) {
        // The server's reply to the broken transfer is still to come: a new
        // control connection keeps it from answering the next command.
        connection.close();
        return moved < 0 ? -1 : moved;
    }
    return readReply(replyLimit());
}

std::int32_t FtpClient::ftpReceive(BodyFile* file, Str* memory) {
    std::int64_t count = transfer.sizeKnown ? static_cast<std::int64_t>(transfer.remaining) : -1;
    std::int64_t r = transferData(FtpDirection::receive, file, nullptr, count, memory);
    // Only the server's "transfer complete" tells that nothing is missing
    // when the size is not known, or that the server did not abort.
    if (errorFlag || r != 2) {
        errorFlag = true;
        return -1;
    }
    return 0;
}

std::int64_t FtpClient::ftpSend(platform::File& file, std::int64_t count) {
    return transferData(FtpDirection::send, nullptr, &file, count, nullptr);
}
