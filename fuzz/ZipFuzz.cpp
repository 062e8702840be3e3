// Arbitrary bytes as the archive method's outside input: a ZIP archive for the
// local-header walk and for UnZipIt, and an archive index ("info.txt" items,
// hrefs, descriptors, MD5 digests). Asserted: the walk never reports data
// beyond the end of the file; UnZipIt writes nothing outside its folder, never
// more than the header states (nor 1 GiB), and leaves nothing behind when it
// fails; the index walk always moves forward and yields plain names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "libs/nzip/UnZipIt.h"
#include "libs/nzip/ZipEntryInflate.h"
#include "libs/nzip/ZipHeaderWalk.h"
#include "update/archive/ArchiveIndex.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed when the run ends: the archive and
// the work folder in it.
struct RunFolder {
    fs::path path;
    RunFolder()
        : path(fs::temp_directory_path() /
               ("zolk-fuzz-zip-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path / "work");
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& runFolder() {
    static const RunFolder folder;
    return folder.path;
}

void require(bool condition) {
    if (!condition) std::abort();
}

std::set<std::string> contents(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& f : fs::directory_iterator(folder))
        names.insert(f.path().filename().string());
    return names;
}

void fuzzArchive(const std::uint8_t* data, std::size_t size) {
    const fs::path archive = runFolder() / "archive.zip";
    const fs::path work = runFolder() / "work";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<ZipEntryHeader> entries;
    {
        StdFile file;
        require(file.open(archive.string().c_str(), "rb"));
        ZipHeaderWalk walk(file);
        ZipEntryHeader header;
        while (walk.next(header) == ZipRecord::entry) {
            require(header.dataOffset + header.compressedSize <= size);
            entries.push_back(header);
        }
    }
    std::vector<std::string> names = {"a", "../a", ""};
    for (const ZipEntryHeader& e : entries)
        names.push_back(e.name.c_str()); // as a C caller passes it: up to the first zero
    for (const std::string& name : names) {
        fs::remove_all(work);
        fs::create_directory(work);
        int ok = UnZipIt(archive.string().c_str(), name.c_str(), work.string().c_str());
        // Nothing beside the archive and the work folder, nothing but the entry in it.
        require(contents(runFolder()) == std::set<std::string>({"archive.zip", "work"}));
        std::set<std::string> written = contents(work);
        if (!ok) {
            require(written.empty());
            continue;
        }
        require(written == std::set<std::string>({name}));
        std::uintmax_t bytes = fs::file_size(work / name);
        require(bytes <= zipEntrySizeLimit);
        bool stated = false;
        for (const ZipEntryHeader& e : entries)
            stated = stated || (e.name == name && e.uncompressedSize == bytes);
        require(stated);
    }
}

void fuzzIndex(const std::uint8_t* data, std::size_t size) {
    Str index =
        fromBytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size), true);
    Str old =
        fromBytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size / 2), true);
    const std::string missing = (runFolder() / "missing.zip").string();
    IndexItem item;
    std::int32_t at = 0;
    for (std::int32_t next; (next = nextIndexItem(index, at, item)) >= 0; at = next) {
        require(next > at);
        for (std::int32_t i = 0; i < item.name.length; ++i)
            require(item.name.chars[i] != '/' && item.name.chars[i] != '\\');
        int r = compareIndexItem(missing.c_str(), item.name, item.text, old);
        require(r >= 1 && r <= 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzArchive(data, size);
    fuzzIndex(data, size);
    return 0;
}
