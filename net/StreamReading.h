#pragma once
#include <cstdint>

#include "net/ByteStream.h"

// Receiving from a stream within a time limit per receive. `timedOut` is set
// by a receive that failed because its limit ran out and cleared by every
// other receive: it tells a silent peer from a broken connection.

// One receive: bytes, 0 when the peer has closed, or -1.
std::int32_t receiveSome(ByteStream& from, void* buffer, std::int32_t size, std::int32_t timeoutMs,
                         std::int32_t& timedOut);
// Exactly `count` bytes: 1, or 0 when the peer closed first or a receive failed.
int receiveExactly(ByteStream& from, void* buffer, std::int32_t count, std::int32_t timeoutMs,
                   std::int32_t& timedOut);
// One line, nothing after it consumed. Stops at LF (a CR just before it is
// dropped), when the peer closes, or when `size` characters are stored: then
// returns `size` with the last one overwritten by the terminator, which marks
// an overlong line. Otherwise the count of characters kept, or -1.
std::int32_t readLine(ByteStream& from, char* buffer, std::int32_t size, std::int32_t timeoutMs,
                      std::int32_t& timedOut);
