#include "update/archive/ArchiveExtraction.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileStateCache.h"
#include "core/Lines.h"
#include "core/Paths.h"
#include "core/SafeName.h"
#include "libs/nzip/ZipHeaderWalk.h"
#include "platform/Files.h"
#include "update/archive/ArchiveHeaderNotes.h"
#include "update/list/EditableList.h"
#include "update/list/KeyedEntryList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/methods/ListInstall.h"
#include "update/unpack/UnzipLibrary.h"

namespace {

// Windows refuses to delete a read-only file, so the attribute goes first.
void deleteClearing(const char* path) {
    platform::setReadOnly(path, false);
    platform::deleteFile(path);
}

// The archive read by the system's positioned reads: one call per header,
// where a C stream moves and then refills its buffer for each.
class ArchiveBytes final : public ZipBytes {
  public:
    explicit ArchiveBytes(platform::File& file) : file_(file) {}
    long long readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const long long got =
                file_.readAt(offset + done, static_cast<char*>(buffer) + done, count - done);
            if (got < 0) return -1;
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return static_cast<long long>(done);
    }
    bool size(std::uint64_t& out) override { return file_.size(out); }

  private:
    platform::File& file_;
};

// A file whose CRC cannot be obtained counts as different.
bool carriesCrc(const char* path, std::uint32_t expected, FileStateCache* states = nullptr) {
    std::uint32_t crc = 0;
    return crc32Through(states, path, crc) && crc == expected;
}

} // namespace

CollectedEntries::CollectedEntries(const Str& text) : keyed_(std::make_unique<KeyedEntryList>()) {
    if (keyed_->assign(text)) return;
    keyed_.reset();
    list_ = std::make_unique<EditableList>(text);
}

CollectedEntries::~CollectedEntries() = default;

void CollectedEntries::merge(const Str& lines, MergeMode mode) {
    if (keyed_) {
        if (keyed_->merge(lines, mode)) return;
        list_ = std::make_unique<EditableList>(keyed_->text());
        keyed_.reset();
    }
    Str before = list_->text();
    list_->restartBound();
    mergeEntryLines(*list_, lines, mode);
    if (list_->overflowed()) list_ = std::make_unique<EditableList>(before);
}

Str CollectedEntries::text() const {
    return keyed_ ? keyed_->text() : list_->text();
}

bool CollectedEntries::empty() const {
    return keyed_ ? keyed_->empty() : list_->empty();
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
    // An archive whose MD5 record stands has the headers it had when that
    // record was confirmed last: they come from the notes kept with it.
    std::vector<ZipEntryHeader> noted;
    const bool fromNotes =
        states && ArchiveHeaderNotes::read(states->notes(ChecksumKind::md5, archivePath), noted);
    platform::File archive;
    if (!fromNotes && !archive.openRead(archivePath, platform::Share::readWrite)) return false;
    if (!unzip.loaded()) return true;

    Str folder = fromText(targetFolder, true);
    addSeparator(folder);
    // The library takes the folder without its separator.
    Str bare = folder.substring(0, folder.length - 1, true);

    std::string installedPath = installedFolder ? installedFolder : "";
    if (!installedPath.empty() && installedPath.back() != separatorFor(installedFolder))
        installedPath += separatorFor(installedFolder);
    const std::size_t installedPrefix = installedPath.size();

    Str extracted;
    Str added;
    ArchiveBytes bytes(archive);
    ZipHeaderWalk walk(bytes);
    ArchiveHeaderNotes walked;
    std::size_t nextNoted = 0;
    ZipEntryHeader header;
    for (;;) {
        ZipRecord record;
        if (fromNotes) {
            record = nextNoted < noted.size() ? ZipRecord::entry : ZipRecord::centralDirectory;
            if (record == ZipRecord::entry) header = std::move(noted[nextNoted++]);
        } else {
            record = walk.next(header);
            if (record == ZipRecord::entry) walked.add(header);
        }
        if (record == ZipRecord::centralDirectory) {
            collected.merge(added, MergeMode::AddOrReplace);
            // Kept only while the record the walk began under still stands.
            if (!fromNotes && states)
                states->keepNotes(ChecksumKind::md5, archivePath, walked.take());
            return true;
        }
        if (record == ZipRecord::damaged) break;
        if (header.uncompressedSize == 0) continue;
        if (!isSafeFileName(header.name)) continue;

        // A safe name holds no zero byte: the header's string ends it.
        const Str name =
            Str::borrow(header.name.c_str(), static_cast<std::int32_t>(header.name.size()));
        // The paths are made only where they are looked at: a walk makes them
        // for every entry.
        Str output;
        // A look for a file that cannot be there still costs a lookup in the folder.
        const bool mayBeThere = !targetEmpty || !*targetEmpty;
        if (mayBeThere) {
            output = concat(folder, name);
            if (carriesCrc(output.chars, header.crc)) continue;
        }

        appendLineUnlessPresent(added, entryLineFor(name, header.crc));
        if (installedFolder) {
            installedPath.resize(installedPrefix);
            installedPath += header.name;
            if (carriesCrc(installedPath.c_str(), header.crc, states)) continue;
        }
        if (output.empty()) output = concat(folder, name);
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
