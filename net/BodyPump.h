#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/BodyFile.h"
#include "net/ByteStream.h"
#include "net/ConnectionSettings.h"
#include "net/TransferState.h"
#include "platform/Files.h"

// Moves a body between a stream and a file or memory, block by block, for
// both clients: keeps the transfer's position, tells the settings' progress
// receiver, keeps a resume trailer after the data of a file whose total size
// is known, and takes the CRC-32 of what it writes (see BodyFile.h).
class BodyPump {
  public:
    BodyPump(const ConnectionSettings& settings, TransferState& transfer)
        : settings_(settings), transfer_(transfer) {}

    std::int32_t bufferSize = 2048; // bytes per receive or send; 0 means 2,048

    // Up to `count` bytes (below 0: up to the end of the connection) from
    // `from` into a file, memory or nowhere (both null); bytes received, or
    // -1. `timedOut` as for every receive (see StreamReading.h).
    std::int64_t receive(BodyFile* file, std::int64_t count, Str* memory, ByteStream& from,
                         std::int32_t& timedOut);
    // `count` bytes from a file, or from memory (cut to its length), to `to`;
    // bytes sent, or -1.
    std::int64_t send(platform::File* file, std::int64_t count, const Str* memory, ByteStream& to);

    // The longest body taken into memory; a longer one fails.
    static constexpr std::int64_t maxMemoryBody = 64 * 1024 * 1024;

  private:
    bool storeBlock(BodyFile& file, char* block, std::int32_t count);

    const ConnectionSettings& settings_;
    TransferState& transfer_;
};
