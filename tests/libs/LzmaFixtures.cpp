/*
 * Finds files beside the running test program, reads them whole, and makes LZMA-alone streams in
 * memory with the SDK encoder. Such a stream opens with 13 bytes: one of properties, four of
 * dictionary size, eight of unpacked size. packWithoutEndMarker lets the encoder fill the first
 * five and withUnpackedSize the rest.
 */
#include "tests/libs/LzmaFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "LzmaEnc.h"
#include "platform/Process.h"

namespace {

void* allocate(void*, size_t size) {
    return std::malloc(size);
}
void release(void*, void* address) {
    std::free(address);
}
ISzAlloc heap = {allocate, release};

} // namespace

std::string programFolder() {
    return std::filesystem::path(platform::moduleFileName()).parent_path().string();
}

std::string fixturePath(const std::string& name) {
    return (std::filesystem::path(programFolder()) / "lzma-fixtures" / name).string();
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Writes little-endian into bytes 5 to 12, so `packed` must hold at least 13 bytes. A size of
// 0x1234 puts 0x34 at 5 and 0x12 at 6.
std::string withUnpackedSize(std::string packed, std::uint64_t size) {
    for (int i = 0; i < 8; ++i)
        packed[5 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return packed;
}

std::string packWithoutEndMarker(const std::string& data, std::uint32_t dictionarySize) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = dictionarySize;
    // The extra half plus 1024 bytes leaves room for data that grows when packed.
    std::string out(13 + data.size() + data.size() / 2 + 1024, '\0');
    SizeT packedSize = out.size() - 13;
    SizeT propsSize = LZMA_PROPS_SIZE;
    auto* dest = reinterpret_cast<Byte*>(out.data());
    SRes result = LzmaEncode(dest + 13, &packedSize, reinterpret_cast<const Byte*>(data.data()),
                             data.size(), &props, dest, &propsSize, 0, nullptr, &heap, &heap);
    if (result != SZ_OK) return {};
    out.resize(13 + packedSize);
    return withUnpackedSize(out, data.size());
}

std::string mixedData(std::size_t size) {
    std::string data;
    data.reserve(size);
    std::uint32_t seed = 12345;
    while (data.size() < size) {
        for (int i = 0; i < 3000 && data.size() < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The top byte is taken because the low bits of this generator repeat after short
            // periods.
            data.push_back(static_cast<char>(seed >> 24));
        }
        for (int line = 0; line < 200 && data.size() < size; ++line)
            data += "line " + std::to_string(line % 37) + " of a text that repeats\r\n";
    }
    // The last text line may have run past `size`.
    data.resize(size);
    return data;
}
