// Arbitrary bytes as the archive method's outside input: a ZIP archive for the
// local-header walk and for UnZipIt, and an archive index ("info.txt" items,
// hrefs, descriptors, MD5 digests). Asserted: the walk never reports data
// beyond the end of the file; UnZipIt writes only names that pass the name
// rule, nothing outside its folder, never more than the header states (nor
// 1 GiB), and leaves nothing behind when it fails; the index walk always moves
// forward and yields plain names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/SafeName.h"
#include "fuzz/FuzzScratch.h"
#include "libs/nzip/UnZipIt.h"
#include "libs/nzip/ZipEntryInflate.h"
#include "libs/nzip/ZipHeaderWalk.h"
#include "update/archive/ArchiveIndex.h"

namespace {

namespace fs = std::filesystem;

// The folders of the whole run, in the memory-backed scratch folder: the
// archive lies in `outer`, and extraction goes to `work` two levels below it,
// so that a name climbing out of `work` by one or two levels lands in a folder
// that is checked and holds nothing else.
struct Folders {
    fs::path outer;
    fs::path middle;
    fs::path work;
    fs::path archive;
    std::string workText;
    std::string archiveText;
    Folders()
        : outer(fuzz::scratchFolder() / "zip"), middle(outer / "m"), work(middle / "work"),
          archive(outer / "archive.zip"), workText(work.string()), archiveText(archive.string()) {
        fs::create_directories(work);
    }
};

const Folders& folders() {
    static const Folders f;
    return f;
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

// Each UnZipIt call walks the headers from the start; extracting every name of
// an archive of thousands of entries would cost the square of that. The first
// names and the last one stand for the rest: the walk itself meets them all.
constexpr std::size_t firstNames = 16;

std::vector<std::string> namesToTry(const std::vector<ZipEntryHeader>& entries) {
    std::vector<std::string> names = {"a", "../a", "../../a", ""};
    std::set<std::string> seen(names.begin(), names.end());
    std::vector<std::string> distinct;
    for (const ZipEntryHeader& e : entries) {
        std::string name = e.name.c_str(); // as a C caller passes it: up to the first zero
        if (seen.insert(name).second) distinct.push_back(std::move(name));
    }
    for (std::size_t i = 0; i < distinct.size(); ++i)
        if (i < firstNames || i + 1 == distinct.size()) names.push_back(distinct[i]);
    return names;
}

void fuzzArchive(const std::uint8_t* data, std::size_t size) {
    const Folders& f = folders();
    fuzz::writeBytes(f.archive, std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<ZipEntryHeader> entries;
    {
        StdFile file;
        require(file.open(f.archiveText.c_str(), "rb"));
        ZipHeaderWalk walk(file);
        ZipEntryHeader header;
        while (walk.next(header) == ZipRecord::entry) {
            require(header.dataOffset + header.compressedSize <= size);
            entries.push_back(header);
        }
    }
    for (const std::string& name : namesToTry(entries)) {
        int ok = UnZipIt(f.archiveText.c_str(), name.c_str(), f.workText.c_str());
        std::set<std::string> written = contents(f.work);
        if (!ok) {
            require(written.empty());
            continue;
        }
        // Only a name of the rule, and only that file.
        require(isSafeFileName(name));
        require(written == std::set<std::string>({name}));
        const fs::path file = f.work / name;
        std::uintmax_t bytes = fs::file_size(file);
        require(bytes <= zipEntrySizeLimit);
        // The first entry of that name is the one extracted.
        bool stated = false;
        for (const ZipEntryHeader& e : entries) {
            if (e.name != name) continue;
            stated = e.uncompressedSize == bytes;
            break;
        }
        require(stated);
        fs::remove(file);
    }
    // Nothing beside the archive and the folders on the way to `work`.
    require(contents(f.outer) == std::set<std::string>({"archive.zip", "m"}));
    require(contents(f.middle) == std::set<std::string>({"work"}));
}

constexpr int comparedItems = 32;

void fuzzIndex(const std::uint8_t* data, std::size_t size) {
    Str index =
        fromBytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size), true);
    Str old =
        fromBytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size / 2), true);
    static const std::string missing = (folders().outer / "missing.zip").string();
    IndexItem item;
    std::int32_t at = 0;
    // Each comparison searches the whole old index: the first items stand for
    // the rest, which the walk still reads.
    int compared = 0;
    for (std::int32_t next; (next = nextIndexItem(index, at, item)) >= 0; at = next) {
        require(next > at);
        for (std::int32_t i = 0; i < item.name.length; ++i)
            require(item.name.chars[i] != '/' && item.name.chars[i] != '\\');
        if (++compared > comparedItems) continue;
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
