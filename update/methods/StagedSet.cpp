/*
 * Collects the changes of one update as temporary files beside the installed ones, then hands them
 * to commitSet as a single list. put, remove and putText first drop what was planned for the same
 * name, so the last call decides. Whatever is still listed when the object goes is discarded
 * together with its temporary files, so commit must run before that.
 */
#include "update/methods/StagedSet.h"

#include "core/CaseFold.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "platform/Process.h"

StagedSet::StagedSet(std::string folder) : folder_(std::move(folder)) {
    char separator = platform::pathSeparator();
    if (!folder_.empty() && folder_.back() != separator) folder_ += separator;
}

StagedSet::~StagedSet() {
    discard();
}

// The folded set answers first and spares a scan of the list for a name that is new.
void StagedSet::drop(const std::string& name) {
    const CaseFold& fold = CaseFold::instance();
    if (foldedNames_.erase(fold.fold(name)) == 0) return;
    for (auto it = changes_.begin(); it != changes_.end(); ++it) {
        if (it->name.size() != name.size() ||
            !fold.equal(it->name.data(), name.data(), name.size()))
            continue;
        if (it->kind == ChangeKind::putStaged && it->name != name)
            platform::deleteFile((folder_ + it->name + tempSuffix).c_str());
        changes_.erase(it);
        return;
    }
}

// Both callers drop the name beforehand, which keeps the list and the folded set in step with one
// entry per name.
void StagedSet::add(ChangeKind kind, const std::string& name) {
    changes_.push_back({kind, name});
    foldedNames_.insert(CaseFold::instance().fold(name));
}

void StagedSet::put(const std::string& name) {
    drop(name);
    add(ChangeKind::putStaged, name);
}

void StagedSet::remove(const std::string& name) {
    drop(name);
    // discard deletes temporary files only for staged changes, so one left from an earlier put
    // would otherwise stay behind.
    platform::deleteFile((folder_ + name + tempSuffix).c_str());
    add(ChangeKind::remove, name);
}

bool StagedSet::putText(const char* name, const Str& text, const platform::FileTime* time) {
    std::string installed = folder_ + name;
    Str current;
    if (current.readFile(installed.c_str()) && current.equals(text)) {
        // The same text: nothing to commit, at most the time to carry over.
        drop(name);
        platform::FileTime was = 0;
        // The time is written only when it differs, so an unchanged file is not opened for
        // writing.
        if (time && platform::fileLastWriteTime(installed.c_str(), was) && was != *time) {
            platform::File file;
            if (file.openReadWrite(installed.c_str(), false, platform::Share::readWrite))
                file.setTimes(*time, *time, *time);
        }
        return true;
    }
    std::string staged = installed + tempSuffix;
    if (!text.writeFile(staged.c_str(), time)) {
        platform::deleteFile(staged.c_str());
        return false;
    }
    // Listed only after the write succeeded, since commitSet flushes every staged file before it
    // moves any.
    put(name);
    return true;
}

SetCommitted StagedSet::commit(const CommitStepHook& hook) {
    SetCommitted result = commitSet(folder_, changes_, hook);
    // Done, or stuck: then the journal owns the staged files and the next start
    // finishes them. Only an undone commit leaves them for discard().
    if (result != SetCommitted::undone) {
        changes_.clear();
        foldedNames_.clear();
    }
    return result;
}

void StagedSet::discard() {
    for (const SetChange& change : changes_)
        if (change.kind == ChangeKind::putStaged)
            platform::deleteFile((folder_ + change.name + tempSuffix).c_str());
    changes_.clear();
    foldedNames_.clear();
}
