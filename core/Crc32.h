#pragma once
#include <cstddef>
#include <cstdint>

// The reflected CRC-32 of IEEE 802.3, as zlib and ZIP compute it: polynomial
// 0xEDB88320, initial value 0xFFFFFFFF, final complement. The state is the
// running register; it is the digest only after crc32End.

void crc32Begin(std::uint32_t& state);
void crc32Update(std::uint32_t& state, const void* bytes, std::size_t count);
void crc32End(std::uint32_t& state);
// Begin, update and end in one call.
std::uint32_t crc32Of(const void* bytes, std::size_t count);

// The implementations crc32Update chooses from, once, by what the processor
// offers. Each folds `count` bytes into a running register and returns it; they
// are public so that tests and benchmarks can hold each one to the same digest.
std::uint32_t crc32UpdateTable(std::uint32_t state, const unsigned char* bytes, std::size_t count);
// Needs crc32ClmulUsable(); short inputs and tails go through the table.
std::uint32_t crc32UpdateClmul(std::uint32_t state, const unsigned char* bytes, std::size_t count);
// True when this build has the carry-less multiply path and the processor runs it.
bool crc32ClmulUsable();
