#include "update/methods/ListInstall.h"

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

ListServices engineListServices(FileStateCache* states) {
    return ListServices{
        [states](const char* path, std::uint32_t& crc) { return crc32Through(states, path, crc); },
        [](Str& version) { return detectAntivirusVersion(version); }};
}

Str joinPath(const char* folder, const char* name) {
    Str path = fromText(folder, true);
    if (!path.empty()) addSeparator(path);
    path.appendText(name);
    return path;
}

bool installList(Cycle& cycle, Settings& s, Str& list, const platform::FileTime* listTime) {
    Str fetched = fromStr(list, true);
    Str installedPath = joinPath(s.Destination, "drweb32.lst");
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

    Str backupPath = fromStr(installedPath, true);
    backupPath.appendText(".bak");
    if (list.equals(fetched))
        platform::deleteFile(backupPath.chars);
    else
        writeFileReplacing(fetched, backupPath.chars, listTime);
    return writeFileReplacing(list, installedPath.chars, listTime);
}

bool isFileNeeded(const char* localPath, const UpdateListEntry& entry, FileStateCache* states) {
    std::uint32_t crc = 0;
    return !crc32Through(states, localPath, crc) || crc != entry.crc;
}
