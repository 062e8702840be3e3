// Arbitrary bytes as a planted "Zolk.journal" and "Zolk.manifest" (two parts
// split by 0x1E) in an anti-virus folder holding a few bases, a staged file
// and a kept generation: recovery and a rollback run on them. Whatever the
// records say, nothing outside the folder may be touched: a file beside the
// folder keeps its bytes and no new name appears there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/FuzzScratch.h"
#include "update/methods/SetCommit.h"

namespace {

namespace fs = std::filesystem;

const char* const sentinelText = "beside the anti-virus folder";

void plantFolder(const fs::path& bases, std::string_view journal, std::string_view manifest) {
    fs::create_directories(bases / previousFolderName);
    fuzz::writeBytes(bases / "drwebase.vdb", "old base");
    fuzz::writeBytes(bases / "drw44401.vdb", "old update");
    fuzz::writeBytes(bases / "drw44401.vdb.Zolk", "new update");
    fuzz::writeBytes(bases / previousFolderName / "drw44400.vdb", "kept base");
    fuzz::writeBytes(bases / previousFolderName / manifestName, manifest);
    fuzz::writeBytes(bases / journalName, journal);
}

// Only the folder and the file beside it, the file unchanged.
bool outsideUntouched(const fs::path& root) {
    std::error_code error;
    int names = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        std::string name = entry.path().filename().string();
        if (name != "bases" && name != "beside.vdb") return false;
        ++names;
    }
    return !error && names == 2 && fuzz::readBytes(root / "beside.vdb") == sentinelText;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts = fuzz::splitInput(input, 2);
    std::string_view journal = parts[0];
    std::string_view manifest = parts.size() > 1 ? parts[1] : std::string_view();

    const fs::path root = fuzz::scratchFolder() / "commit";
    const fs::path bases = root / "bases";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(bases);
    fuzz::writeBytes(root / "beside.vdb", sentinelText);
    plantFolder(bases, journal, manifest);

    std::string folder = bases.string() + "/";
    recoverSet(folder);
    if (!outsideUntouched(root)) std::abort();
    int restored = 0;
    if (canRollBack(folder)) rollBackSet(folder, restored);
    if (!outsideUntouched(root)) std::abort();
    return 0;
}
