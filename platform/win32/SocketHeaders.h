#pragma once
// The system headers of the socket calls, for the implementation files shared
// by both systems (each system's folder has its own form of this file).
#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {
// A socket as the system's calls take it.
using NativeSocket = SOCKET;
} // namespace platform
