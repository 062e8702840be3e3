#include "update/methods/FolderListUpdate.h"

#include <cstring>

#include "core/FileChecksum.h"
#include "core/FileReplace.h"
#include "core/PathParts.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/FolderReachable.h"
#include "update/list/ListEntryFilter.h"
#include "update/log/Log.h"
#include "update/methods/ListInstall.h"
#include "update/methods/ListedFiles.h"
#include "update/methods/StagedSet.h"

namespace {

const char* const listName = "drweb32.lst";

bool reachableFolder(const char* path, const Settings& s, bool timed = true) {
    std::uint32_t attributes =
        folderReachable(path, timed ? static_cast<std::uint32_t>(s.ShareTimeout) * 1000u : 0u);
    return attributes != platform::invalidFileAttributes &&
           (attributes & platform::attributeDirectory);
}

// A failed fetch or delivery of `name`.
void logFailure(UpdateLog& log, const char* name, const Settings& s, bool distribution) {
    if (distribution)
        log.event(LogKind::deliveryFailed, name, 0, s.Destination);
    else
        log.event(LogKind::fetchFailed, name, 0, nullptr);
}

// The folder method's way of bringing a file: a copy through the temporary
// name. In update mode the copy must carry the listed CRC-32 before it
// replaces anything, so a damaged source file never replaces an installed base.
class FolderCopy : public ListedFileSource {
  public:
    FolderCopy(Cycle& cycle, const Settings& s, bool distribution)
        : cycle_(cycle), settings_(s), distribution_(distribution) {}

    Brought bring(const UpdateListEntry& entry, const Str& target) override {
        Str source = joinPath(settings_.Source, entry.name.chars);
        cycle_.progress(distribution_ ? ProgressKind::sending : ProgressKind::fetching,
                        entry.name.chars);
        if (std::strlen(target.chars) + std::strlen(tempSuffix) >= std::size_t{pathBufferSize})
            return Brought::failed;
        PathBuffer temp;
        storePath(temp, target.chars);
        appendTempSuffix(temp);
        if (!distribution_) {
            // The CRC of the bytes as they are copied: the base is read once.
            std::uint32_t crc = 0;
            if (!copyFileCrc32(source.chars, temp, crc)) {
                platform::deleteFile(temp);
                return Brought::failed;
            }
            return tempMatchesEntry(temp, entry, &crc) ? Brought::done : Brought::wrongCrc;
        }
        if (!platform::copyFile(source.chars, temp)) {
            platform::deleteFile(temp);
            return Brought::failed;
        }
        if (!commitTempFile(temp, 1)) {
            platform::deleteFile(temp);
            return Brought::failed;
        }
        return Brought::done;
    }

    std::uint64_t sizeAtSource(const UpdateListEntry& entry) override {
        Str source = joinPath(settings_.Source, entry.name.chars);
        platform::File file;
        std::uint64_t size = 0;
        if (file.openRead(source.chars, platform::Share::readWrite)) file.size(size);
        return size;
    }

  private:
    Cycle& cycle_;
    const Settings& settings_;
    bool distribution_;
};

} // namespace

bool folderListUpdate(Cycle& cycle, Settings& s, bool distribution, bool moreSources,
                      bool listTimeCounts, const Str* madeList) {
    // Both folders must be there. A list in hand was made from the installed
    // list a moment ago, and comes with a folder the caller has just made or
    // found: both were used without a time limit, so they are looked at again
    // directly, not each on a thread of its own.
    const bool timed = madeList == nullptr;
    if (!reachableFolder(s.Source, s, timed)) {
        cycle.log().event(LogKind::connectFailed, "", 0, s.Source);
        return false;
    }
    if (!reachableFolder(s.Destination, s, timed)) {
        // An unreachable destination does not fail the cycle, but it is
        // named, as an unreachable FTP destination is: a LAN copy that
        // silently goes stale is what an administrator must see.
        if (distribution) {
            cycle.log().event(LogKind::connectFailed, "", 0, s.Destination);
            return true;
        }
        cycle.log().failure(messageText(message::noDestination), false);
        return false;
    }

    // Take the list and install it.
    Str list;
    platform::FileTime listTime = 0;
    if (madeList)
        list = fromStr(*madeList, true);
    else if (!list.readFile(joinPath(s.Source, listName).chars, &listTime)) {
        if (!moreSources) logFailure(cycle.log(), listName, s, distribution);
        return false;
    }
    FolderCopy copy(cycle, s, distribution);
    if (distribution) {
        Str target = joinPath(s.Destination, listName);
        if (!writeFileReplacing(list, target.chars, &listTime)) {
            logFailure(cycle.log(), listName, s, distribution);
            return false;
        }
        return installListedFiles(cycle, s, list, copy, nullptr);
    }
    StagedSet staged(s.Destination);
    if (!installList(cycle, s, list, listTimeCounts ? &listTime : nullptr, staged)) {
        logFailure(cycle.log(), listName, s, distribution);
        return false;
    }

    // The report and every accepted entry.
    return installListedFiles(cycle, s, list, copy, &staged);
}
