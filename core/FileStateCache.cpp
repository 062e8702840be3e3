/*
 * Answers checksum questions from digests recorded beside each file's state, and reads a file in
 * full when no record can vouch for it. An open loads the records, checksum uses and renews them,
 * and save writes them back. openAhead can start the load on a second thread; the two threads
 * share the fields without a lock, so the owner joins that thread, through settle or close, before
 * it touches the records. Slots hold views into recorded_, paths_ and notes_, whose text must
 * outlive them. A load forgets the trusted folders, so trustFolder belongs after open.
 */
#include "core/FileStateCache.h"

#include <cstring>
#include <string_view>
#include <system_error>

#include "core/Paths.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

// A cache file larger than this was not written by the program.
constexpr std::uint64_t maxCacheFileBytes = 256ull << 20;

// A CRC-32 goes in low byte first whatever the processor's byte order: 0x12345678 is stored as 78
// 56 34 12 and twelve zeros. loadDigest must keep the same order, or saved records would give
// wrong digests.
void storeDigest(ChecksumKind kind, const void* digest, unsigned char out[16]) {
    std::memset(out, 0, 16);
    if (kind == ChecksumKind::md5) {
        std::memcpy(out, digest, 16);
        return;
    }
    std::uint32_t crc = *static_cast<const std::uint32_t*>(digest);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(crc >> (8 * i) & 0xFF);
}

void loadDigest(ChecksumKind kind, const unsigned char stored[16], void* digest) {
    if (kind == ChecksumKind::md5) {
        std::memcpy(digest, stored, 16);
        return;
    }
    std::uint32_t crc = 0;
    for (int i = 0; i < 4; ++i)
        crc |= std::uint32_t{stored[i]} << (8 * i);
    *static_cast<std::uint32_t*>(digest) = crc;
}

// The size is checked before the buffer grows to it. A read may give fewer bytes than asked, hence
// the loop; a file that shrinks meanwhile gives no more bytes and fails. An empty file succeeds
// with empty `out`.
bool readWhole(const char* fileName, std::string& out) {
    platform::File file;
    std::uint64_t size = 0;
    if (!file.openRead(fileName, platform::Share::read) || !file.size(size) ||
        size > maxCacheFileBytes)
        return false;
    out.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < out.size()) {
        long long got = file.read(out.data() + done, out.size() - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string withSeparator(const char* folder) {
    std::string s(folder);
    const char separator = platform::pathSeparator();
    if (!s.empty() && s.back() != separator) s.push_back(separator);
    return s;
}

} // namespace

void FileStateCache::open(const char* fileName, const char* folder) {
    // An open still pending is done first. That also joins the thread, so this open then goes
    // straight to openNow.
    if (openAsked_) settle();
    if (aheadThread_.joinable()) {
        // Still reading ahead: the open waits for the first use of the
        // records, and the read goes on while the cycle reaches its source.
        // It is asked for now: how long after the read began counts from here.
        openAsked_ = true;
        askedAt_ = clock_();
        askedFile_ = fileName;
        askedFolder_ = folder;
        return;
    }
    openNow(fileName, folder, clock_());
}

// Clears openAsked_ before the open, so the open is done once. It must not run on the read-ahead
// thread, which would then wait for itself.
void FileStateCache::settle() {
    waitForAhead();
    if (!openAsked_) return;
    openAsked_ = false;
    openNow(askedFile_.c_str(), askedFolder_.c_str(), askedAt_);
}

void FileStateCache::openNow(const char* fileName, const char* folder, platform::FileTime askedAt) {
    // What was read ahead serves one open at most, so the flag goes first. File and folder must be
    // spelled exactly as before, and an age of exactly 20000000 units still passes while 20000001
    // does not. Anything else falls through to a fresh load.
    if (ahead_) {
        ahead_ = false;
        platform::FileState now;
        if (fileName_ == fileName && folder_ == folder && askedAt - aheadAt_ <= aheadLimit &&
            platform::fileState(fileName, now) && now == aheadFile_)
            return;
    }
    load(fileName, folder);
}

void FileStateCache::openAhead(const char* fileName) {
    // Joins any earlier thread too: assigning to a std::thread that is still joinable ends the
    // program.
    close();
    try {
        aheadThread_ = std::thread([this, name = std::string(fileName)] { takeInAhead(name); });
    } catch (const std::system_error&) {
        // No thread: read in turn.
        takeInAhead(fileName);
    }
}

void FileStateCache::takeInAhead(const std::string& fileName) {
    // The file's state before it is read: a write after this shows at open.
    aheadAt_ = clock_();
    if (!platform::fileState(fileName.c_str(), aheadFile_)) return;
    // With no folder given, load takes the one the file describes. Its reset clears ahead_ but
    // leaves aheadAt_ and aheadFile_, so the flag can be set only afterwards; folder_ stays empty
    // when the file was unusable.
    load(fileName.c_str(), nullptr);
    ahead_ = !folder_.empty();
}

void FileStateCache::waitForAhead() {
    if (aheadThread_.joinable()) aheadThread_.join();
}

void FileStateCache::close() {
    waitForAhead();
    openAsked_ = false;
    reset();
}

void FileStateCache::reset() {
    // The workers look through folders held in trustedFolders_, so they must end before that list
    // is cleared.
    prefetch_.stop();
    fileName_.clear();
    folder_.clear();
    trustedFolders_.clear();
    for (Slots& slots : slots_)
        slots.clear();
    paths_.clear();
    notes_.clear();
    recorded_.clear();
    changed_ = false;
    ahead_ = false;
    answered_ = 0;
    read_ = 0;
}

void FileStateCache::load(const char* fileName, const char* folder) {
    reset();
    fileName_ = fileName;
    if (folder) {
        folder_ = folder;
        addTrustedFolder(folder);
    }

    std::string described;
    std::vector<FileStateView> records;
    const bool whole =
        readWhole(fileName, recorded_) && decodeFileStateViews(recorded_, described, records);
    if (whole && !folder) {
        folder_ = described;
        addTrustedFolder(folder_.c_str());
    }
    if (!whole || described != folder_) {
        // Missing, torn or of another folder: the records are rebuilt as the
        // files are read. A file that is there but unusable is replaced.
        changed_ = !recorded_.empty() || platform::fileExists(fileName);
        // With no cache file there, changed_ stays false and save writes nothing until something
        // is recorded. The given folder is already trusted, so files read from now on are
        // recorded.
        return;
    }
    // The files a record may answer for by a look are looked at ahead, from
    // before the records are filed.
    std::vector<StatePrefetch::Target> ahead;
    // Maps a record to its item in `ahead`, which skips some records: if the second of three is
    // racy, the three entries are 0, notAhead and 1. A racy record gets no look, since checksum
    // reads its file anyway.
    std::vector<std::uint32_t> aheadOf(records.size(), Slot::notAhead);
    ahead.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (racy(records[i].state, records[i].recordedAt)) continue;
        const std::size_t k = trustedFolderOf(records[i].path);
        if (k == noFolder) continue;
        aheadOf[i] = static_cast<std::uint32_t>(ahead.size());
        ahead.push_back({records[i].path, heldFolder(k), trustedFolders_[k].path.size()});
    }
    prefetch_.start(ahead);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FileStateView& v = records[i];
        Slots& slots = slotsOf(v.kind);
        if (slots.empty()) slots.reserve(records.size());
        slots[v.path] = Slot{v, false, aheadOf[i], Slot::notConfirmed, v.notes};
    }
}

void FileStateCache::trustFolder(const char* folder) {
    // A pending open would reset the folder list and lose this folder if it were done later.
    settle();
    addTrustedFolder(folder);
}

void FileStateCache::addTrustedFolder(const char* folder) {
    // An empty path would be a prefix of every path, and so would trust any bare file name.
    if (!folder || !*folder) return;
    trustedFolders_.emplace_back().path = withSeparator(folder);
}

// The stored separator keeps a folder "C:\b\" from matching "C:\b2\x". A name with a further
// separator lies in a subfolder and does not count. The comparison is byte for byte, so another
// spelling of the same path is simply read without the cache.
std::size_t FileStateCache::trustedFolderOf(std::string_view p) const {
    const char separator = platform::pathSeparator();
    for (std::size_t k = 0; k < trustedFolders_.size(); ++k) {
        const std::string& folder = trustedFolders_[k].path;
        if (p.size() <= folder.size() || p.compare(0, folder.size(), folder) != 0) continue;
        std::string_view name = p.substr(folder.size());
        if (name.find(separator) != std::string_view::npos ||
            name.find('/') != std::string_view::npos || name == "." || name == "..")
            continue;
        return k;
    }
    return noFolder;
}

const platform::FolderLooks* FileStateCache::heldFolder(std::size_t k) {
    TrustedFolder& folder = trustedFolders_[k];
    // A folder that could not be opened is not tried again; lookIn then uses the full path.
    if (!folder.tried) {
        folder.tried = true;
        folder.held = folder.looks.open(folder.path.c_str());
    }
    return folder.held ? &folder.looks : nullptr;
}

bool FileStateCache::lookIn(std::size_t folder, const char* path, platform::FileState& out) {
    const platform::FolderLooks* held = heldFolder(folder);
    return held ? held->fileState(path, trustedFolders_[folder].path.size(), out)
                : platform::fileState(path, out);
}

// Both times must lie at least racyMargin before the record. With a write and change at 100000000,
// a record taken at 130000000 can be used, and one taken at 129999999 is racy.
bool FileStateCache::racy(const platform::FileState& state, platform::FileTime recordedAt) {
    // Unsigned: a time after the record's moment is racy as well.
    return state.lastWrite + racyMargin > recordedAt || state.change + racyMargin > recordedAt;
}

int FileStateCache::checksum(ChecksumKind kind, const char* path, void* digest) {
    settle();
    const std::size_t folder = trustedFolderOf(path);
    if (folder == noFolder) return fileChecksum(kind, path, digest, nullptr, nullptr);

    Slots& slots = slotsOf(kind);
    auto slot = slots.find(std::string_view(path));
    // Taken before the look, so that a change the program makes during it leaves confirmedAt
    // behind, and the next question looks again.
    const std::uint64_t changes = platform::fileChanges();
    if (slot != slots.end() && slot->second.confirmedAt == changes) {
        loadDigest(kind, slot->second.record.digest, digest);
        ++answered_;
        return 1;
    }
    platform::FileState before;
    // One look at the file, without reading it, when its record may answer:
    // the look taken ahead when there is one.
    bool looked = false;
    if (slot != slots.end() && !racy(slot->second.record.state, slot->second.record.recordedAt)) {
        switch (prefetch_.take(slot->second.ahead, before)) {
        case StatePrefetch::Look::found:
            looked = true;
            break;
        // The open below decides whether the file is really gone, and drops the record if it
        // fails.
        case StatePrefetch::Look::missing:
            break;
        case StatePrefetch::Look::none:
            looked = lookIn(folder, path, before);
            break;
        }
    }
    if (looked && slot->second.record.state == before) {
        slot->second.used = true;
        slot->second.confirmedAt = changes;
        loadDigest(kind, slot->second.record.digest, digest);
        ++answered_;
        return 1;
    }

    platform::File file;
    if (!file.openRead(path, platform::Share::none)) {
        // As fileChecksum leaves it: the begun register.
        if (kind == ChecksumKind::crc32) *static_cast<std::uint32_t*>(digest) = 0xFFFFFFFFu;
        if (slot != slots.end()) {
            slots.erase(slot);
            changed_ = true;
        }
        return 0;
    }
    const bool known = file.state(before);

    // Taken before the read, so a write during or soon after it falls within the racy margin of
    // this moment.
    const platform::FileTime recordedAt = clock_();
    ++read_;
    int result = openFileChecksum(kind, file, digest);
    platform::FileState after;
    // A file that changed while it was read is not recorded.
    if (!result || !known || !file.state(after) || !(after == before)) {
        if (slot != slots.end()) {
            slots.erase(slot);
            changed_ = true;
        }
        // The caller still gets the digest that was read; only the record is withheld.
        return result;
    }
    Slot& s = slot != slots.end() ? slot->second : slots[paths_.emplace_back(path)];
    s.record.kind = kind;
    s.record.state = after;
    s.record.recordedAt = recordedAt;
    storeDigest(kind, digest, s.record.digest);
    s.notes = {};
    // confirmedAt is not set here: notes can be kept only after a later question has matched this
    // record by a look.
    s.used = true;
    changed_ = true;
    return result;
}

FileStateCache::Slot* FileStateCache::confirmed(ChecksumKind kind, const char* path) {
    Slots& slots = slotsOf(kind);
    auto slot = slots.find(std::string_view(path));
    if (slot == slots.end() || slot->second.confirmedAt != platform::fileChanges()) return nullptr;
    return &slot->second;
}

std::string_view FileStateCache::notes(ChecksumKind kind, const char* path) {
    settle();
    const Slot* slot = confirmed(kind, path);
    return slot ? slot->notes : std::string_view();
}

void FileStateCache::keepNotes(ChecksumKind kind, const char* path, std::string notes) {
    settle();
    Slot* slot = confirmed(kind, path);
    if (!slot || slot->notes == notes || notes.size() > maxFileStateNotes) return;
    // Replaced text stays in notes_ until reset, so views that notes handed out earlier remain
    // valid until then.
    slot->notes = notes_.emplace_back(std::move(notes));
    changed_ = true;
}

std::uint32_t FileStateCache::answered() {
    settle();
    return answered_;
}

std::uint32_t FileStateCache::read() {
    settle();
    return read_;
}

bool FileStateCache::save() {
    settle();
    prefetch_.stop();
    if (fileName_.empty()) return true;
    // The records to keep, by reference first: a cycle in which nothing
    // changed copies none of them.
    std::vector<std::pair<std::string_view, const Slot*>> kept;
    kept.reserve(slots_[0].size() + slots_[1].size());
    for (const Slots& slots : slots_) {
        for (const auto& [path, slot] : slots) {
            // A record this cycle did not look at stays while its file does, so a
            // cycle that ended early does not cost the next one a full read.
            if (!slot.used && !platform::fileExists(std::string(path).c_str())) {
                changed_ = true;
                continue;
            }
            // The limit covers both kinds together, and CRC-32 records are taken first. Beyond it,
            // which records are left out depends on the map's order.
            if (kept.size() >= maxFileStateRecords) break;
            kept.emplace_back(path, &slot);
        }
    }
    if (!changed_) return true;
    std::vector<FileStateRecord> records;
    records.reserve(kept.size());
    for (const auto& [path, slot] : kept)
        records.push_back({slot->record, std::string(path), std::string(slot->notes)});

    std::string bytes = encodeFileStates(folder_, records);
    std::string temp = fileName_ + tempSuffix;
    bool ok;
    {
        // The inner scope ends the File before its name is moved or deleted.
        platform::File file;
        ok = file.create(temp.c_str()) && file.write(bytes.data(), bytes.size());
    }
    if (ok) ok = platform::replaceFile(temp.c_str(), fileName_.c_str());
    if (!ok) platform::deleteFile(temp.c_str());
    // After a failure changed_ stays set, so another save tries again.
    if (ok) changed_ = false;
    return ok;
}

int crc32Through(FileStateCache* cache, const char* path, std::uint32_t& crc) {
    return cache ? cache->crc32(path, crc) : fileCrc32(path, crc, nullptr, nullptr);
}

int md5Through(FileStateCache* cache, const char* path, unsigned char digest[16]) {
    return cache ? cache->md5(path, digest) : fileMd5(path, digest, nullptr, nullptr);
}
