// Arbitrary bytes as the file-state cache "Zolk.cache", which a user could
// plant or a crash could tear: once as they are, and once with the trailing
// CRC-32 they would need, so that the records themselves are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/FileStateRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string folder;
    std::vector<FileStateRecord> records;
    decodeFileStates(bytes, folder, records);

    std::uint32_t crc = crc32Of(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(crc >> (8 * i)));
    if (decodeFileStates(bytes, folder, records)) {
        // What was read is what the program would write back.
        if (encodeFileStates(folder, records) != bytes) std::abort();
    }
    return 0;
}
