#include "update/archive/ArchiveExtraction.h"

#include <cstdint>

#include "core/FileStateCache.h"
#include "core/Lines.h"
#include "core/Paths.h"
#include "core/SafeName.h"
#include "libs/lzma/StdFile.h"
#include "libs/nzip/ZipHeaderWalk.h"
#include "platform/Files.h"
#include "update/list/EditableList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/methods/ListInstall.h"
#include "update/unpack/UnzipLibrary.h"

namespace {

void deleteClearing(const char* path) {
    platform::setReadOnly(path, false);
    platform::deleteFile(path);
}

bool carriesCrc(const char* path, std::uint32_t expected, FileStateCache* states = nullptr) {
    std::uint32_t crc = 0;
    return crc32Through(states, path, crc) && crc == expected;
}

} // namespace

CollectedEntries::CollectedEntries(const Str& text) : list_(std::make_unique<EditableList>(text)) {}

CollectedEntries::~CollectedEntries() = default;

void CollectedEntries::merge(const Str& lines, MergeMode mode) {
    Str before = list_->text();
    list_->restartBound();
    mergeEntryLines(*list_, lines, mode);
    if (list_->overflowed()) list_ = std::make_unique<EditableList>(before);
}

Str CollectedEntries::text() const {
    return list_->text();
}

bool CollectedEntries::empty() const {
    return list_->empty();
}

void discardExtraction(const char* archivePath, const Str& extracted, CollectedEntries& collected,
                       const Str& added) {
    Str line;
    for (const char* p = nextLine(extracted.chars, line, true); p; p = nextLine(p, line, true))
        deleteClearing(line.chars);
    deleteClearing(archivePath);
    collected.merge(added, MergeMode::Remove);
}

bool extractChangedEntries(const UnzipLibrary& unzip, const char* archivePath,
                           const char* targetFolder, CollectedEntries& collected,
                           const char* installedFolder, FileStateCache* states, bool* targetEmpty) {
    StdFile archive;
    if (!archive.open(archivePath, "rb")) return false;
    if (!unzip.loaded()) return true;

    Str folder = fromText(targetFolder, true);
    addSeparator(folder);
    // The library takes the folder without its separator.
    Str bare = folder.substring(0, folder.length - 1, true);

    Str extracted;
    Str added;
    ZipHeaderWalk walk(archive);
    ZipEntryHeader header;
    for (;;) {
        ZipRecord record = walk.next(header);
        if (record == ZipRecord::centralDirectory) {
            collected.merge(added, MergeMode::AddOrReplace);
            return true;
        }
        if (record == ZipRecord::damaged) break;
        if (header.uncompressedSize == 0) continue;
        if (!isSafeFileName(header.name)) continue;

        Str name =
            fromBytes(header.name.data(), static_cast<std::int32_t>(header.name.size()), true);
        Str output = concat(folder, name);
        // A look for a file that cannot be there still costs a lookup in the folder.
        const bool mayBeThere = !targetEmpty || !*targetEmpty;
        if (mayBeThere && carriesCrc(output.chars, header.crc)) continue;

        appendLineUnlessPresent(added, entryLineFor(name, header.crc));
        if (installedFolder &&
            carriesCrc(joinPath(installedFolder, name.chars).chars, header.crc, states))
            continue;
        appendLineUnlessPresent(extracted, output);
        if (targetEmpty) *targetEmpty = false;
        if (!unzip.unzipEntry(archivePath, name.chars, bare.chars)) break;
        platform::setReadOnly(output.chars, false);
        if (!carriesCrc(output.chars, header.crc)) break;
    }
    // The archive is deleted below: let go of it first.
    archive.close();
    discardExtraction(archivePath, extracted, collected, added);
    return false;
}
