// Arbitrary bytes as an LZMA-packed file fetched from a mirror, unpacked by
// the unpacking library's export and by the file decoder under a small limit.
//
// Input: one byte choosing whether a file of the target's name exists before,
// then the packed file.
//
// Checked here: the output never exceeds the limit (nor, when the header gives
// the size, that size); a failure leaves no partial file and leaves an earlier
// file of the target's name as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzScratch.h"
#include "libs/lzma/LzmaFileDecoder.h"
#include "libs/lzma/UnLzmaIt.h"

namespace {

// Small enough to keep every input fast; bases are far larger, but the limit
// is what is tested, not its value.
constexpr std::uint64_t limit = 256 * 1024;
const std::string earlier = "the file unpacked by an earlier update";

std::uint64_t declaredSize(std::string_view packed) {
    std::uint64_t size = 0;
    for (std::size_t i = 13; i > 5; --i)
        size = size << 8 | static_cast<unsigned char>(packed[i - 1]);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = fuzz::scratchFolder();
    static const std::string packedPath = (folder / "drwtoday.vdb.lzma").string();
    static const std::string targetPath = (folder / "drwtoday.vdb.Zolk").string();
    static const std::string partPath = targetPath + ".part";
    if (size < 1) return 0;
    const bool hadTarget = data[0] & 1;
    std::string_view packed(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::writeBytes(packedPath, packed);
    std::error_code ignored;
    std::filesystem::remove(targetPath, ignored);
    if (hadTarget) fuzz::writeBytes(targetPath, earlier);

    // A header that names a size within the limit goes through the export
    // itself (whose own limit is far larger); every other one through the
    // decoder with the small limit.
    const bool known = packed.size() >= 13 && declaredSize(packed) <= limit;
    const int result = known ? UnLzmaIt(packedPath.c_str(), targetPath.c_str(), 0)
                             : unpackLzmaFile(packedPath.c_str(), targetPath.c_str(), limit);

    if (std::filesystem::exists(partPath)) std::abort();
    if (result) {
        std::uintmax_t written = std::filesystem::file_size(targetPath);
        if (written > limit) std::abort();
        if (known && written != declaredSize(packed)) std::abort();
    } else if (hadTarget) {
        if (fuzz::readBytes(targetPath) != earlier) std::abort();
    } else if (std::filesystem::exists(targetPath)) {
        std::abort();
    }
    return 0;
}
