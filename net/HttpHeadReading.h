#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ByteStream.h"

// The longest response head, all lines together; a longer one fails.
inline constexpr std::int32_t maxResponseHeadSize = 65536;

// Reads a response head from `from` into `head` (each line ended by CR LF,
// then the empty line), taking nothing after it: true, or false when a
// receive failed (`timedOut` tells a silent peer), the peer closed early or a
// line or the whole head was too long.
bool readResponseHead(ByteStream& from, std::int32_t timeoutMs, Str& head, std::int32_t& timedOut);
