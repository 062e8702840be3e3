#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"
#include "net/ConnectionSettings.h"
#include "platform/Sockets.h"

enum class SocksCommand : unsigned char { connect = 1, bind = 2 };

// One SOCKS4/4a or SOCKS5 exchange on a stream, from connecting it to the
// proxy of the settings to the proxy's reply. Every state is one step with its
// own function; a failure in any of them closes the stream.
class SocksHandshake {
  public:
    // Asks for `host` at `port`. `target`: its address, zero when the name did
    // not resolve here (then the name goes to the proxy). On success it holds
    // the address and port from the proxy's reply.
    SocksHandshake(ByteStream& stream, const ConnectionSettings& settings, bool version5,
                   SocksCommand command, const Str& host, std::int32_t port,
                   platform::SocketAddress& target);
    // 0 on success, -1 on failure.
    int run();

  private:
    enum class State {
        connectProxy,
        sendSocks4Request,
        readSocks4Reply,
        sendGreeting,
        readMethodChoice,
        sendCredentials,
        readCredentialsReply,
        sendSocks5Request,
        readSocks5Reply,
        done,
        failed,
    };

    State connectProxy();
    State sendSocks4Request();
    State readSocks4Reply();
    State sendGreeting();
    State readMethodChoice();
    State sendCredentials();
    State readCredentialsReply();
    State sendSocks5Request();
    State readSocks5Reply();
    State step(State state);
    State sendBytes(const unsigned char* bytes, std::int32_t count, State next);

    bool receive(void* buffer, std::int32_t count);

    ByteStream& stream_;
    const ConnectionSettings& settings_;
    const Str& host_;
    std::int32_t port_;
    bool version5_;
    SocksCommand command_;
    platform::SocketAddress& target_;
};
