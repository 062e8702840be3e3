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

// The longest chunk-size or trailer line of a chunked body.
inline constexpr std::int32_t chunkLineSize = 260;

// After the last chunk of a chunked body: reads the trailer lines up to the
// empty one that ends the body, so that the next response on the connection
// starts where it begins. False when a line could not be read or was too
// long, or when too many of them came.
bool readChunkTrailer(ByteStream& from, std::int32_t timeoutMs, std::int32_t& timedOut);
