#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/FileChecksum.h"
#include "core/FileStateRecord.h"
#include "core/StatePrefetch.h"

// Checksums of files that did not change since they were last read, answered
// without reading them again: a no-change cycle would otherwise read every
// installed base (and every cached archive) in full.
//
// A file is answered from the cache only when it lies directly in a trusted
// folder and its whole state (size, last-write and change times, volume and
// file index) equals the state recorded with the checksum. As git's index
// does, a record whose file was written too close to the moment the record was
// taken is not trusted: a write in the same tick of the file system's clock
// would leave the same times behind, so such a file is read again (and then
// recorded afresh). On Windows the look at a file opens it as a full read
// does, so a file that another process holds without sharing fails as before;
// natively the look is a stat: a file whose state did not move is as readable
// as when it was read (a change of its mode or owner moves its change time).
//
// Belongs to the update thread: the cycle opens it at its start and saves it at
// its end. The thread that starts the cycle may open it ahead, before the
// start; that read runs on a thread of its own, which the first later call
// joins before it touches anything. Opening starts worker threads that look
// at the recorded files ahead of the walk that asks for them
// (core/StatePrefetch.h); of the cache they use only its trusted folders, held
// open, to look in, and a look they took serves one question at most. A look
// that confirmed a record answers later questions about that file too, until
// the program changes a file of its own (platform::fileChanges): the archive
// method asks about every base twice, as it extracts and as it installs, and a
// second look would only move the moment the answer stands for. A cache never
// opened answers nothing and reads every file.
class FileStateCache {
  public:
    // The margin: the coarsest file times in use are FAT's two seconds, and a
    // file system's clock may run a tick behind the system's own.
    static constexpr platform::FileTime racyMargin = 3 * 10000000ULL;
    // How old looks taken ahead may be when the cycle takes them up: as old as
    // a slow walk's own looks get, never those of a cycle that waited first.
    static constexpr platform::FileTime aheadLimit = 2 * 10000000ULL;

    // `clock` gives the moment a record is taken (tests move it on).
    explicit FileStateCache(platform::FileTime (*clock)() = platform::currentFileTime)
        : clock_(clock) {}
    ~FileStateCache() { waitForAhead(); }
    FileStateCache(const FileStateCache&) = delete;
    FileStateCache& operator=(const FileStateCache&) = delete;

    // Takes the records of the cache file `fileName` when it is whole, of this
    // version and describes `folder`; otherwise starts empty, silently. Files
    // directly in `folder` are answered from now on; save writes `fileName`.
    // What an earlier openAhead took in is kept when it fits (see there);
    // while that read goes on, the open is done by the next call that needs
    // the records.
    void open(const char* fileName, const char* folder);
    // Takes in the cache file ahead of a cycle that follows at once, for the
    // folder the file describes, and starts the looks at its files. It reads
    // on a thread of its own, while the program starts the cycle and the
    // cycle reaches its source, and every other call waits for it; on a cold
    // disk the looks go on while the cycle reads its settings. The cycle's
    // open keeps all this for the same file and folder when it comes within
    // `aheadLimit` and the file has not changed; any other open starts afresh.
    void openAhead(const char* fileName);
    // Forgets everything, as a cache never opened: the looks end.
    void close();
    // Files directly in `folder` are answered too (the archive method's cache).
    void trustFolder(const char* folder);

    // As fileChecksum without the time and size outs.
    int checksum(ChecksumKind kind, const char* path, void* digest);
    int crc32(const char* path, std::uint32_t& crc) {
        return checksum(ChecksumKind::crc32, path, &crc);
    }
    int md5(const char* path, unsigned char digest[16]) {
        return checksum(ChecksumKind::md5, path, digest);
    }

    // What a caller derived from the bytes of a file it asked about, kept with
    // the file's record of `kind` and saved with it: the archive method keeps
    // an archive's headers with its MD5. Both calls need an answer given in
    // this cycle from that record, confirmed by a look, and no change of the
    // program's own since; otherwise notes gives nothing and keepNotes keeps
    // nothing. Notes go when the file is read again.
    std::string_view notes(ChecksumKind kind, const char* path);
    void keepNotes(ChecksumKind kind, const char* path, std::string notes);

    // Writes the cache file whole (a temporary file moved over it) when a record
    // changed. Records not used in this cycle stay while their file exists.
    // True when there was nothing to write or it was written.
    bool save();

    // How many checksums were answered without reading, and how many read.
    std::uint32_t answered();
    std::uint32_t read();

  private:
    // A record by its path (kept as the key only, not in the record). The key
    // borrows recorded_ or, for a file first recorded in this cycle, paths_.
    struct Slot {
        static constexpr std::uint32_t notAhead = 0xFFFFFFFFu;
        static constexpr std::uint64_t notConfirmed = ~std::uint64_t{0};
        FileStateFacts record;
        bool used = false;
        std::uint32_t ahead = notAhead; // the item of prefetch_ looking at it
        // platform::fileChanges() when a look last confirmed the record: until
        // the program changes a file, that look answers again.
        std::uint64_t confirmedAt = notConfirmed;
        std::string_view notes; // borrows recorded_ or notes_
    };
    using Slots = std::unordered_map<std::string_view, Slot>;
    static constexpr std::size_t noFolder = ~std::size_t{0};
    // The record of `kind` for `path` when an answer of this cycle stands
    // for it (see notes), else null.
    Slot* confirmed(ChecksumKind kind, const char* path);
    // The trusted folder `path` lies directly in, or noFolder.
    std::size_t trustedFolderOf(std::string_view path) const;
    // Trusted folder `k` held open for looks by name (platform::FolderLooks),
    // opened on first use; null when it cannot be.
    const platform::FolderLooks* heldFolder(std::size_t k);
    // A look at a file of trusted folder `folder`, by its name there when the
    // folder is held.
    bool lookIn(std::size_t folder, const char* path, platform::FileState& out);
    Slots& slotsOf(ChecksumKind kind) { return slots_[kind == ChecksumKind::crc32 ? 0 : 1]; }
    static bool racy(const platform::FileState& state, platform::FileTime recordedAt);
    // open, for `folder` or (null) for the folder the file describes.
    void load(const char* fileName, const char* folder);
    // Forgets everything, as close does, without waiting for a read ahead.
    void reset();
    // Files directly in `folder` are answered too.
    void addTrustedFolder(const char* folder);
    // What openAhead does, on its thread.
    void takeInAhead(const std::string& fileName);
    // Waits for a read ahead to end.
    void waitForAhead();
    // Waits for a read ahead and does an open asked for: before any use of
    // the records.
    void settle();
    // What open does once no read ahead goes on, for an open asked for at
    // `askedAt`.
    void openNow(const char* fileName, const char* folder, platform::FileTime askedAt);

    platform::FileTime (*clock_)();
    std::string fileName_;
    std::string folder_;
    struct TrustedFolder {
        std::string path; // with its separator
        platform::FolderLooks looks;
        bool tried = false;
        bool held = false;
    };
    // A deque: the look-ahead workers use a held folder while more are trusted.
    std::deque<TrustedFolder> trustedFolders_;
    std::string recorded_;          // the cache file as opened
    std::deque<std::string> paths_; // paths recorded since (a deque: they never move)
    std::deque<std::string> notes_; // notes kept since
    Slots slots_[2];
    StatePrefetch prefetch_; // started by open, ended by save
    bool changed_ = false;
    // Opened by openAhead and not yet taken up, with the moment and the cache
    // file's state then.
    bool ahead_ = false;
    platform::FileTime aheadAt_ = 0;
    platform::FileState aheadFile_;
    // Reads ahead. Until it is joined the thread alone touches the cache; the
    // owner's thread joins it before anything else.
    std::thread aheadThread_;
    // An open asked for and not yet done, with its file and folder.
    bool openAsked_ = false;
    platform::FileTime askedAt_ = 0;
    std::string askedFile_;
    std::string askedFolder_;
    std::uint32_t answered_ = 0;
    std::uint32_t read_ = 0;
};

// The checksum through `cache` when there is one, else read in full.
int crc32Through(FileStateCache* cache, const char* path, std::uint32_t& crc);
int md5Through(FileStateCache* cache, const char* path, unsigned char digest[16]);
