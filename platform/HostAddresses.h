#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// The IPv4 addresses (host byte order) of this computer's own host name, as
// name resolution gives them. False when the name or its addresses cannot be
// found. Needs the socket library started (acquireSockets).
bool ownHostAddresses(std::vector<std::uint32_t>& out);

} // namespace platform
