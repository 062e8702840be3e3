#pragma once
#include <cstdint>

#include "platform/Sockets.h"

class Connection;

enum class SocksCommand : unsigned char { connect = 1, bind = 2 };

// One SOCKS4/4a or SOCKS5 exchange on the connection's socket, from connecting
// to the proxy to its reply. Every state is one step with its own function; a
// failure in any of them closes the socket.
class SocksHandshake {
  public:
    // `target`: the address to ask for, zero when the name did not resolve here
    // (then the connection's tunnelHost goes to the proxy). On success it holds
    // the address and port from the proxy's reply.
    SocksHandshake(Connection& connection, bool version5, SocksCommand command,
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

    Connection& connection_;
    bool version5_;
    SocksCommand command_;
    platform::SocketAddress& target_;
};
