#pragma once
#include <cstdint>
#include <string>

// Shared by the LZMA tests: the files xz packed before the tests ran, and
// streams made in the test itself.

// Full path of a file in the fixture folder beside the test program.
std::string fixturePath(const std::string& name);
// The folder of the test program.
std::string programFolder();

std::string readBytes(const std::string& path);
bool fileExists(const std::string& path);

// `packed` (an LZMA-alone stream) with its header's unpacked size set to `size`.
std::string withUnpackedSize(std::string packed, std::uint64_t size);
// An LZMA-alone stream of known size and without end marker, as the LZMA SDK's
// own tool writes it.
std::string packWithoutEndMarker(const std::string& data, std::uint32_t dictionarySize);
// Bytes that pack poorly and well, in turns.
std::string mixedData(std::size_t size);
