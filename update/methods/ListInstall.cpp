/*
 * Turns a fetched update list into staged files and decides by CRC-32 whether a listed file must
 * be fetched. installList passes the text through preparation and then the settings' filter, and
 * stages the result and its backup in the caller's StagedSet. Nothing is committed here: the
 * installed list changes only when the caller commits that set. The cycle's file state cache
 * supplies the CRCs during preparation.
 */
#include "update/methods/ListInstall.h"

#include <cstring>
#include <string>

#include "core/FileChecksum.h"
#include "core/FileReplace.h"
#include "core/FileStateCache.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/AntivirusDetection.h"
#include "update/cycle/Cycle.h"
#include "update/list/ListFilter.h"
#include "update/log/Log.h"
#include "update/methods/StagedSet.h"

// The CRC callback keeps the bare `states` pointer, so the cache must outlive the returned
// services.
ListServices engineListServices(FileStateCache* states) {
    return ListServices{
        [states](const char* path, std::uint32_t& crc) { return crc32Through(states, path, crc); },
        [](Str& version) { return detectAntivirusVersion(version); }};
}

namespace {
const char* const listName = "drweb32.lst";
} // namespace

Str joinPath(const char* folder, const char* name) {
    // One allocation of the whole length: a walk joins a path for every entry.
    const std::size_t folderLength = std::strlen(folder);
    const std::size_t nameLength = std::strlen(name);
    const char separator = separatorFor(folder);
    const bool addSeparator = folderLength > 0 && folder[folderLength - 1] != separator;
    Str path;
    // "C:\Bases" and "drweb32.lst" need 8 + 1 + 11 = 20 characters; with a separator already at
    // the end of the folder it is 9 + 0 + 11. An empty folder gets no separator, so the name stays
    // relative.
    path.resize(static_cast<std::int32_t>(folderLength + (addSeparator ? 1 : 0) + nameLength));
    if (path.length == 0) return path;
    char* out = path.chars;
    std::memcpy(out, folder, folderLength);
    if (addSeparator) out[folderLength] = separator;
    std::memcpy(out + folderLength + (addSeparator ? 1 : 0), name, nameLength);
    return path;
}

bool installList(Cycle& cycle, Settings& s, Str& list, const platform::FileTime* listTime,
                 StagedSet& staged) {
    // Copied before preparing and filtering rewrite `list`: the comparison below and the backup
    // both need the text as it was fetched.
    Str fetched = fromStr(list, true);
    Str installedPath = joinPath(s.Destination, listName);
    Str newVersions;
    ListPrepared prepared = prepareList(s, installedPath.chars, list, newVersions,
                                        engineListServices(&cycle.fileStates));
    if (prepared == ListPrepared::tooLarge) return false;
    if (prepared == ListPrepared::newBases) {
        Str line = messageText(message::newBases);
        line.appendStr(newVersions);
        cycle.log().event(LogKind::text, line, 0, nullptr);
        cycle.newVersionFound = true;
    }
    filterUpdateList(s, list);

    // Both files are staged: the installed list must describe the installed
    // bases, so it changes in the same commit as they do.
    std::string backupName = std::string(listName) + ".bak";
    if (!list.equals(fetched)) {
        if (!staged.putText(backupName.c_str(), fetched, listTime)) return false;
    } else if (platform::fileExists(joinPath(s.Destination, backupName.c_str()).chars)) {
        staged.remove(backupName);
    }
    return staged.putText(listName, list, listTime);
}

bool isFileNeeded(const char* localPath, const UpdateListEntry& entry, FileStateCache* states) {
    std::uint32_t crc = 0;
    // The failed read is tested first: `crc` starts at 0, so a missing file would otherwise pass
    // for an entry whose listed CRC is 0.
    return !crc32Through(states, localPath, crc) || crc != entry.crc;
}
