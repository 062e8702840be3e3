/*
 * Asks a SOCKS4 or SOCKS5 proxy for a connection, as a small state machine over a byte stream.
 * run() starts by connecting to the proxy and then calls step() until a state method reports done
 * or failed; each method does one send or one read and names the state that follows. The two
 * versions part after the connect and do not meet again before the end. `target_` works both ways:
 * its address decides whether the request carries an address or the host name, and the proxy's
 * last reply overwrites it with the address and port it reports.
 */
#include "net/SocksHandshake.h"

#include <cstring>

#include "net/StreamReading.h"

namespace {

// The largest request of each kind; longer user names, passwords or host
// names are refused rather than cut.
constexpr std::int32_t maxSocks4Request = 263;
// Three bytes go to the version and the two lengths, so user name and password together may take
// 260.
constexpr std::int32_t maxCredentialsMessage = 263;
// SOCKS5 sends each of these lengths in a single byte.
constexpr std::int32_t maxFieldLength = 255;

constexpr unsigned char socks4Granted = 90;
constexpr unsigned char methodNone = 0;
constexpr unsigned char methodUserPassword = 2;

} // namespace

SocksHandshake::SocksHandshake(ByteStream& stream, const ConnectionSettings& settings,
                               bool version5, SocksCommand command, const Str& host,
                               std::int32_t port, platform::SocketAddress& target)
    : stream_(stream), settings_(settings), host_(host), port_(port), version5_(version5),
      command_(command), target_(target) {}

// A failure at any point closes the stream, so a half-negotiated connection is not left open; on
// success it stays open for the caller's data.
int SocksHandshake::run() {
    State state = State::connectProxy;
    while (state != State::done && state != State::failed)
        state = step(state);
    if (state == State::failed) {
        stream_.close();
        return -1;
    }
    return 0;
}

SocksHandshake::State SocksHandshake::step(State state) {
    switch (state) {
    case State::connectProxy:
        return connectProxy();
    case State::sendSocks4Request:
        return sendSocks4Request();
    case State::readSocks4Reply:
        return readSocks4Reply();
    case State::sendGreeting:
        return sendGreeting();
    case State::readMethodChoice:
        return readMethodChoice();
    case State::sendCredentials:
        return sendCredentials();
    case State::readCredentialsReply:
        return readCredentialsReply();
    case State::sendSocks5Request:
        return sendSocks5Request();
    case State::readSocks5Reply:
        return readSocks5Reply();
    // run() stops before it would pass either of these; they are listed to complete the switch.
    case State::done:
    case State::failed:
        break;
    }
    return State::failed;
}

SocksHandshake::State SocksHandshake::sendBytes(const unsigned char* bytes, std::int32_t count,
                                                State next) {
    return stream_.sendAll(bytes, static_cast<std::size_t>(count)) ? next : State::failed;
}

// The timeout flag is not passed on: a proxy that answers too late fails the handshake like one
// that hangs up.
bool SocksHandshake::receive(void* buffer, std::int32_t count) {
    std::int32_t timedOut = 0;
    return receiveExactly(stream_, buffer, count, settings_.receiveTimeout, timedOut) != 0;
}

// The host and port connected to are the proxy's; the real destination travels only inside the
// request.
SocksHandshake::State SocksHandshake::connectProxy() {
    if (!stream_.connect(settings_.proxyHost, settings_.proxyPort, settings_.connectTimeout))
        return State::failed;
    return version5_ ? State::sendGreeting : State::sendSocks4Request;
}

SocksHandshake::State SocksHandshake::sendSocks4Request() {
    const Str& user = settings_.proxyUser;
    const Str& host = host_;
    // SOCKS4a: an address of 0.0.0.1 says that the host name follows.
    bool byName = target_.address == 0;
    std::uint32_t address = byName ? 1u : target_.address;
    // With no proxy user configured, the user field carries this placeholder instead of being
    // empty.
    const char* userId = user.empty() ? "XXX" : user.text();
    auto userLength = static_cast<std::int32_t>(user.empty() ? 3 : user.length);
    // Eight fixed bytes, the user and its zero, then the host and its zero if sent by name. With
    // no user and the host "example.com" that is 8 + 3 + 1 + 12 = 24.
    std::int32_t length = 8 + userLength + 1 + (byName ? host.length + 1 : 0);
    // Has to come before the copying below, as it is what keeps the request within its buffer.
    if (length > maxSocks4Request || (byName && host.empty())) return State::failed;

    unsigned char request[maxSocks4Request];
    auto port = static_cast<std::uint16_t>(port_);
    request[0] = 4;
    request[1] = static_cast<unsigned char>(command_);
    // Ports and addresses go high byte first: port 1080 is sent as 4, 56.
    request[2] = static_cast<unsigned char>(port >> 8);
    request[3] = static_cast<unsigned char>(port);
    for (int i = 0; i < 4; ++i)
        request[4 + i] = static_cast<unsigned char>(address >> (24 - 8 * i));
    std::int32_t at = 8;
    std::memcpy(request + at, userId, static_cast<std::size_t>(userLength));
    at += userLength;
    // The zero marks the end of the user field, and a host name after it gets its own.
    request[at++] = 0;
    if (byName) {
        std::memcpy(request + at, host.chars, static_cast<std::size_t>(host.length));
        at += host.length;
        request[at++] = 0;
    }
    return sendBytes(request, at, State::readSocks4Reply);
}

SocksHandshake::State SocksHandshake::readSocks4Reply() {
    unsigned char reply[8];
    if (!receive(reply, 8)) return State::failed;
    // The first byte may be 0 or 4; the second carries the verdict, and anything but "granted"
    // ends the handshake.
    if ((reply[0] != 0 && reply[0] != 4) || reply[1] != socks4Granted) return State::failed;
    // `target_` changes only after the grant, so a refused request leaves it as it was.
    target_.port = static_cast<std::uint16_t>(reply[2] << 8 | reply[3]);
    target_.address = static_cast<std::uint32_t>(reply[4]) << 24 |
                      static_cast<std::uint32_t>(reply[5]) << 16 |
                      static_cast<std::uint32_t>(reply[6]) << 8 | reply[7];
    return State::done;
}

SocksHandshake::State SocksHandshake::sendGreeting() {
    static const unsigned char withPassword[] = {5, 2, methodNone, methodUserPassword};
    static const unsigned char anonymous[] = {5, 1, methodNone};
    // The password method is offered only when there is a user name to send.
    if (settings_.proxyUser.empty()) return sendBytes(anonymous, 3, State::readMethodChoice);
    return sendBytes(withPassword, 4, State::readMethodChoice);
}

SocksHandshake::State SocksHandshake::readMethodChoice() {
    unsigned char reply[2];
    if (!receive(reply, 2) || reply[0] != 5) return State::failed;
    // The proxy may pick "no authentication" even when a password was offered; the credentials are
    // then not sent.
    if (reply[1] == methodNone) return State::sendSocks5Request;
    if (reply[1] == methodUserPassword) return State::sendCredentials;
    return State::failed;
}

SocksHandshake::State SocksHandshake::sendCredentials() {
    const Str& user = settings_.proxyUser;
    const Str& password = settings_.proxyPassword;
    std::int32_t length = 3 + user.length + password.length;
    // Checked before the copying: each part must fit its length byte, and both together the
    // buffer.
    if (user.length > maxFieldLength || password.length > maxFieldLength ||
        length > maxCredentialsMessage)
        return State::failed;
    unsigned char message[maxCredentialsMessage];
    std::int32_t at = 0;
    // This exchange has a version number of its own, 1 rather than 5, and its reply is checked for
    // the same 1.
    message[at++] = 1;
    message[at++] = static_cast<unsigned char>(user.length);
    std::memcpy(message + at, user.chars, static_cast<std::size_t>(user.length));
    at += user.length;
    message[at++] = static_cast<unsigned char>(password.length);
    std::memcpy(message + at, password.chars, static_cast<std::size_t>(password.length));
    at += password.length;
    return sendBytes(message, at, State::readCredentialsReply);
}

SocksHandshake::State SocksHandshake::readCredentialsReply() {
    unsigned char reply[2];
    if (!receive(reply, 2) || reply[0] != 1 || reply[1] != 0) return State::failed;
    return State::sendSocks5Request;
}

SocksHandshake::State SocksHandshake::sendSocks5Request() {
    const Str& host = host_;
    // An address of 0 means the name was not resolved here, so the proxy is given the name to look
    // up.
    bool byName = target_.address == 0;
    if (byName && (host.empty() || host.length > maxFieldLength)) return State::failed;
    // The longest request is 4 leading bytes, a length byte, 255 of host name and 2 of port: 262
    // in all.
    unsigned char request[7 + maxFieldLength];
    std::int32_t at = 0;
    request[at++] = 5;
    request[at++] = static_cast<unsigned char>(command_);
    request[at++] = 0;
    if (byName) {
        // Address type 3 is a host name, preceded by its length and without a closing zero; type 1
        // below is four bytes of IPv4.
        request[at++] = 3;
        request[at++] = static_cast<unsigned char>(host.length);
        std::memcpy(request + at, host.chars, static_cast<std::size_t>(host.length));
        at += host.length;
    } else {
        request[at++] = 1;
        for (int i = 0; i < 4; ++i)
            request[at++] = static_cast<unsigned char>(target_.address >> (24 - 8 * i));
    }
    auto port = static_cast<std::uint16_t>(port_);
    request[at++] = static_cast<unsigned char>(port >> 8);
    request[at++] = static_cast<unsigned char>(port);
    return sendBytes(request, at, State::readSocks5Reply);
}

SocksHandshake::State SocksHandshake::readSocks5Reply() {
    // Read apart from the rest because its last byte gives the address type, on which the length
    // of what follows depends.
    unsigned char head[4];
    // Only an IPv4 bound address is understood (address type 1).
    if (!receive(head, 4) || head[0] != 5 || head[1] != 0 || head[2] != 0 || head[3] != 1)
        return State::failed;
    // Four bytes of address and two of port. They must be read even by a caller with no use for
    // them, or they would be taken for the first bytes of the tunnelled data.
    unsigned char bound[6];
    if (!receive(bound, 6)) return State::failed;
    target_.address = static_cast<std::uint32_t>(bound[0]) << 24 |
                      static_cast<std::uint32_t>(bound[1]) << 16 |
                      static_cast<std::uint32_t>(bound[2]) << 8 | bound[3];
    target_.port = static_cast<std::uint16_t>(bound[4] << 8 | bound[5]);
    return State::done;
}
