#pragma once
// The system headers of the socket calls, for the implementation files shared
// by both systems (each system's folder has its own form of this file).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
// A socket as the system's calls take it.
using NativeSocket = int;
} // namespace platform
