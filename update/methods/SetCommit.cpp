#include "update/methods/SetCommit.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "core/CaseFold.h"
#include "core/Paths.h"
#include "core/SafeName.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

// The two headers differ so that readRecord cannot take a manifest for a journal or the reverse;
// the first line must match exactly.
constexpr const char* journalHeader = "[Zolk journal 1]";
constexpr const char* manifestHeader = "[Zolk previous 1]";
// Far above any real list; a larger file is no record of ours.
constexpr std::uint64_t recordSizeLimit = 1u << 20;

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CaseFold::instance().equal(a.data(), b.data(), a.size());
}

// The size test comes first, since a text shorter than the ending would make the substr offset
// wrap around.
bool endsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && equalNoCase(text.substr(text.size() - end.size()), end);
}

// The paths of one commit in the anti-virus folder.
class CommitPaths {
  public:
    explicit CommitPaths(const std::string& folder) : folder_(folder) {
        char separator = platform::pathSeparator();
        if (!folder_.empty() && folder_.back() != separator) folder_ += separator;
        previous_ = folder_ + previousFolderName;
        next_ = folder_ + nextPreviousFolderName;
    }
    const std::string& folder() const { return folder_; }
    const std::string& previousFolder() const { return previous_; }
    const std::string& nextFolder() const { return next_; }
    std::string journal() const { return folder_ + journalName; }
    std::string installed(const std::string& name) const { return folder_ + name; }
    // A file at this path is the proof that the installed one was already set aside; forward, undo
    // and finish all decide by it.
    std::string kept(const std::string& name) const {
        return next_ + platform::pathSeparator() + name;
    }
    std::string previous(const std::string& name) const {
        return previous_ + platform::pathSeparator() + name;
    }
    // Where the new file of a change comes from ("" for a removal).
    std::string source(const SetChange& change) const {
        switch (change.kind) {
        case ChangeKind::putStaged:
            return folder_ + change.name + tempSuffix;
        case ChangeKind::putPrevious:
            return previous(change.name);
        case ChangeKind::remove:
            break;
        }
        return {};
    }

  private:
    std::string folder_;
    std::string previous_;
    std::string next_;
};

// Runs the test hook before each step.
class Steps {
  public:
    // Only a reference is held, so the hook must outlive this object; recoverSet therefore names
    // its empty hook as a local.
    explicit Steps(const CommitStepHook& hook) : hook_(hook) {}
    // Numbers start at 0 and depend on the files found. Replacing one installed file takes 0 to 2
    // for the preparation, 3 to keep the old file, 4 to move the new one in and 5 to 9 in finish;
    // adding a file that was absent takes one step fewer.
    void next() {
        if (hook_) hook_(count_);
        ++count_;
    }

  private:
    const CommitStepHook& hook_;
    int count_ = 0;
};

bool writeRecord(const std::string& path, const char* header, const std::vector<SetChange>& lines) {
    std::string text = header;
    text += "\r\n";
    for (const SetChange& line : lines) {
        text += static_cast<char>(line.kind);
        text += ' ';
        text += line.name;
        text += "\r\n";
    }
    // The record is written and flushed under a temporary name, then replaces the real one, so a
    // cut during writing leaves no half record under the name that readRecord opens. The inner
    // block closes the file before it is renamed.
    std::string temp = path + tempSuffix;
    bool ok;
    {
        platform::File file;
        ok = file.create(temp.c_str()) && file.write(text.data(), text.size()) && file.flush();
    }
    if (ok) ok = platform::replaceFile(temp.c_str(), path.c_str());
    if (!ok) platform::deleteFile(temp.c_str());
    return ok;
}

// Tested before the byte is cast, so that a ChangeKind read from disk is one of the three that the
// switch in source handles.
bool isChangeKind(char c) {
    return c == static_cast<char>(ChangeKind::putStaged) ||
           c == static_cast<char>(ChangeKind::putPrevious) ||
           c == static_cast<char>(ChangeKind::remove);
}

// Reads a journal or manifest; false for anything but a whole, valid one.
// `allowStaged`: whether lines may name staged files (journals only).
bool readRecord(const std::string& path, const char* header, bool allowStaged,
                std::vector<SetChange>& lines) {
    lines.clear();
    platform::File file;
    std::uint64_t size = 0;
    if (!file.openRead(path.c_str(), platform::Share::read) || !file.size(size) ||
        size > recordSizeLimit)
        return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size && file.read(text.data(), text.size()) != static_cast<long long>(size)) return false;
    bool first = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false; // every line of ours ends in CR LF
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.empty() || line.back() != '\r') return false;
        line.remove_suffix(1);
        if (first) {
            if (line != header) return false;
            first = false;
            continue;
        }
        // A line such as "S drweb32.lst" has the kind at 0, a space at 1 and the name from 2 on,
        // so three characters are the least that leave a name.
        if (line.size() < 3 || line[1] != ' ' || !isChangeKind(line[0])) return false;
        ChangeKind kind = static_cast<ChangeKind>(line[0]);
        // finish writes only 'P' and 'D' lines into a manifest, so an 'S' there marks a file it
        // did not write.
        if (kind == ChangeKind::putStaged && !allowStaged) return false;
        std::string_view name = line.substr(2);
        if (!isSafeFileName(name) || isCommitOwnName(name)) return false;
        lines.push_back({kind, std::string(name)});
    }
    // An empty file never met the header and is refused. A header alone is valid and gives no
    // lines, which is why the rollback functions also test for an empty manifest.
    return !first;
}

// Whether no name comes twice in `changes`, in any case.
bool namesOnce(const std::vector<SetChange>& changes) {
    const CaseFold& fold = CaseFold::instance();
    std::unordered_set<std::string> names;
    for (const SetChange& change : changes)
        if (!names.insert(fold.fold(change.name)).second) return false;
    return true;
}

// One change carried forward; each move only when it is still to be done.
// `keptNow`, when given, is set when this call moved the installed file to
// the kept ones.
bool forward(const CommitPaths& p, const SetChange& change, Steps& steps, bool* keptNow = nullptr) {
    std::string installed = p.installed(change.name);
    std::string kept = p.kept(change.name);
    std::string source = p.source(change);
    if (change.kind != ChangeKind::remove && !platform::fileExists(source.c_str()))
        return true; // moved in already
    if (platform::fileExists(installed.c_str())) {
        steps.next();
        if (platform::fileExists(kept.c_str())) {
            // The installed file is already kept: this one was planted or
            // moved in earlier by the same journal.
            if (change.kind == ChangeKind::remove && !platform::deleteFile(installed.c_str()))
                return false;
        } else if (!platform::renameFile(installed.c_str(), kept.c_str())) {
            return false;
        } else if (keptNow) {
            *keptNow = true;
        }
    }
    if (change.kind == ChangeKind::remove) return true;
    steps.next();
    return platform::replaceFile(source.c_str(), installed.c_str());
}

// One change taken back: the new file to its source, the kept one into place.
bool undo(const CommitPaths& p, const SetChange& change) {
    // Works for a change in any state. One that was never reached still has its source and no kept
    // copy, so both tests fail and nothing moves. One cut halfway has only its kept copy to bring
    // back. The new file has to leave the installed name first, because the old one returns to it.
    std::string installed = p.installed(change.name);
    std::string kept = p.kept(change.name);
    bool ok = true;
    if (change.kind != ChangeKind::remove) {
        std::string source = p.source(change);
        if (platform::fileExists(installed.c_str()) && !platform::fileExists(source.c_str()))
            ok = platform::renameFile(installed.c_str(), source.c_str());
    }
    if (ok && platform::fileExists(kept.c_str()) && !platform::fileExists(installed.c_str()))
        ok = platform::renameFile(kept.c_str(), installed.c_str());
    return ok;
}

bool undoAll(const CommitPaths& p, const std::vector<SetChange>& changes) {
    bool ok = true;
    // The remaining changes are still taken back after one fails. The folder and the journal go
    // only when all succeeded; otherwise they stay, so that recoverSet can try again.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (!undo(p, *it)) ok = false;
    if (!ok) return false;
    removeFolderWithFiles(p.nextFolder());
    platform::deleteFile(p.journal().c_str());
    return true;
}

// Step 4: the kept files become the kept generation. `keptNow`, when given,
// tells for each change whether its installed file was kept (a commit that
// made the kept folder itself knows; a recovery looks).
bool finish(const CommitPaths& p, const std::vector<SetChange>& changes, Steps& steps,
            const std::vector<bool>* keptNow = nullptr) {
    std::vector<SetChange> manifest;
    std::vector<std::string> written;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const SetChange& change = changes[i];
        bool kept = keptNow ? (*keptNow)[i] : platform::fileExists(p.kept(change.name).c_str());
        manifest.push_back({kept ? ChangeKind::putPrevious : ChangeKind::remove, change.name});
        if (change.kind != ChangeKind::remove) written.push_back(p.installed(change.name));
    }
    steps.next();
    platform::flushToDisk(p.folder().c_str(), written);
    steps.next();
    std::string manifestPath = p.nextFolder() + platform::pathSeparator() + manifestName;
    if (!writeRecord(manifestPath, manifestHeader, manifest)) return false;
    steps.next();
    if (platform::directoryExists(p.previousFolder().c_str()) &&
        !removeFolderWithFiles(p.previousFolder()))
        return false;
    steps.next();
    if (!platform::renameFile(p.nextFolder().c_str(), p.previousFolder().c_str())) return false;
    steps.next();
    std::vector<std::string> none;
    platform::flushToDisk(p.folder().c_str(), none);
    return platform::deleteFile(p.journal().c_str());
}

} // namespace

bool isCommitOwnName(std::string_view name) {
    return equalNoCase(name, journalName) || equalNoCase(name, previousFolderName) ||
           equalNoCase(name, nextPreviousFolderName) || equalNoCase(name, manifestName) ||
           endsWithNoCase(name, tempSuffix);
}

bool removeFolderWithFiles(const std::string& folder) {
    std::vector<std::string> files;
    // Names are collected first and deleted afterwards, so the folder does not change while it is
    // being listed. Subfolders are skipped.
    platform::listDirectory(folder.c_str(), [&](const platform::DirectoryEntry& entry) {
        if (!entry.isDirectory) files.push_back(entry.name);
        return true;
    });
    for (const std::string& name : files) {
        std::string path = folder + platform::pathSeparator() + name;
        // A read-only file cannot be deleted on Windows until the attribute is cleared.
        platform::setReadOnly(path.c_str(), false);
        platform::deleteFile(path.c_str());
    }
    // Single deletions are not tested; the folder being gone is what counts, and one that was
    // never there also gives true.
    return platform::removeDirectory(folder.c_str()) || !platform::pathExists(folder.c_str());
}

SetCommitted commitSet(const std::string& folder, const std::vector<SetChange>& changes,
                       const CommitStepHook& hook) {
    if (changes.empty()) return SetCommitted::done;
    CommitPaths p(folder);
    Steps steps(hook);

    // 1. The new files reach the disk before the journal can point at them.
    std::vector<std::string> sources;
    for (const SetChange& change : changes)
        if (change.kind != ChangeKind::remove) sources.push_back(p.source(change));
    steps.next();
    if (!platform::flushToDisk(p.folder().c_str(), sources)) return SetCommitted::undone;

    // 2. A fresh folder for the kept files, then the journal.
    steps.next();
    if (platform::directoryExists(p.nextFolder().c_str())) removeFolderWithFiles(p.nextFolder());
    if (!platform::createDirectory(p.nextFolder().c_str())) return SetCommitted::undone;
    steps.next();
    if (!writeRecord(p.journal(), journalHeader, changes)) {
        removeFolderWithFiles(p.nextFolder());
        return SetCommitted::undone;
    }
    std::vector<std::string> none;
    platform::flushToDisk(p.folder().c_str(), none);

    // 3. The changes. The kept folder is new, so what it holds is what they
    // moved there (each name once; a name twice is looked for, as in a
    // recovery).
    std::vector<bool> kept(changes.size(), false);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        bool keptNow = false;
        if (!forward(p, changes[i], steps, &keptNow))
            return undoAll(p, changes) ? SetCommitted::undone : SetCommitted::stuck;
        kept[i] = keptNow;
    }

    // 4. The generations.
    return finish(p, changes, steps, namesOnce(changes) ? &kept : nullptr) ? SetCommitted::done
                                                                           : SetCommitted::stuck;
}

SetRecovered recoverSet(const std::string& folder) {
    CommitPaths p(folder);
    std::string journal = p.journal();
    if (!platform::fileExists(journal.c_str())) {
        // Cut between making the folder and writing the journal: nothing moved.
        if (platform::directoryExists(p.nextFolder().c_str()))
            removeFolderWithFiles(p.nextFolder());
        return SetRecovered::nothing;
    }
    std::vector<SetChange> changes;
    if (!readRecord(journal, journalHeader, true, changes)) {
        platform::deleteFile(journal.c_str());
        return SetRecovered::refused;
    }
    // The kept files had already become the kept generation.
    if (!platform::directoryExists(p.nextFolder().c_str()))
        return platform::deleteFile(journal.c_str()) ? SetRecovered::completed
                                                     : SetRecovered::stuck;
    CommitStepHook none;
    Steps steps(none);
    for (const SetChange& change : changes) {
        if (!forward(p, change, steps))
            return undoAll(p, changes) ? SetRecovered::undone : SetRecovered::stuck;
    }
    return finish(p, changes, steps) ? SetRecovered::completed : SetRecovered::stuck;
}

bool canRollBack(const std::string& folder) {
    CommitPaths p(folder);
    std::vector<SetChange> manifest;
    return readRecord(p.previous(manifestName), manifestHeader, false, manifest) &&
           !manifest.empty();
}

SetRolledBack rollBackSet(const std::string& folder, int& restored, const CommitStepHook& hook) {
    restored = 0;
    CommitPaths p(folder);
    std::vector<SetChange> manifest;
    if (!readRecord(p.previous(manifestName), manifestHeader, false, manifest) || manifest.empty())
        return SetRolledBack::nothing;
    // Every kept file must be there before anything moves.
    for (const SetChange& change : manifest)
        if (change.kind == ChangeKind::putPrevious &&
            !platform::fileExists(p.previous(change.name).c_str()))
            return SetRolledBack::failed;
    // The test above matters because forward takes a missing source for a move already made and
    // would pass over a lost file without failing. An undone commit moves the files back into the
    // kept generation.
    if (commitSet(folder, manifest, hook) != SetCommitted::done) return SetRolledBack::failed;
    // Counts manifest lines, so one file restored and one removed give 2.
    restored = static_cast<int>(manifest.size());
    return SetRolledBack::done;
}
