#pragma once
// Between SocketAddress and the system's sockaddr_in, for the socket code of
// both systems. Only for zolk_sockets, which finds the system's own
// SocketHeaders.h in its folder.
#include "SocketHeaders.h"
#include "platform/Sockets.h"

namespace platform {

sockaddr_in toSockaddr(const SocketAddress& address);
SocketAddress fromSockaddr(const sockaddr_in& address);

} // namespace platform
