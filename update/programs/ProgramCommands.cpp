/*
 * Carries out the file commands of the program list: bringing files into the anti-virus folder and
 * deleting them from it. A copy goes through three stages for each match: the file is put in
 * place, its CRC-32 is taken from the result, and name and CRC are merged into the block's
 * section. The two reports are kept in step, copies adding names and deletions taking them out
 * again. The running executable takes its own path, with version, content and time checks before
 * an existing copy is replaced.
 */
#include "update/programs/ProgramCommands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileChecksum.h"
#include "core/FileReplace.h"
#include "core/PathParts.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "update/cycle/AntivirusDetection.h"
#include "update/list/EditableList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/log/Log.h"
#include "update/methods/ListInstall.h"

namespace {

const char* const selfUpdateName = "Zolk.upd";

// The lengths must agree first, because the comparison covers just the first n characters: "a.exe"
// would otherwise match "a.exe.bak".
bool samePath(const char* a, const char* b) {
    std::size_t n = std::strlen(a);
    return n == std::strlen(b) && compareNoCase(a, b, static_cast<std::int32_t>(n)) == 0;
}

// CRC and size settle most differences; equal ones still lead to a full comparison, since
// different contents can share a CRC. A file that cannot be read counts as different.
bool sameContents(const char* a, const char* b) {
    std::uint32_t crcA = 0, crcB = 0;
    std::uint64_t sizeA = 0, sizeB = 0;
    if (!fileCrc32(a, crcA, nullptr, &sizeA) || !fileCrc32(b, crcB, nullptr, &sizeB)) return false;
    if (crcA != crcB || sizeA != sizeB) return false;
    Str textA, textB;
    return textA.readFile(a) && textB.readFile(b) && textA.equals(textB);
}

} // namespace

bool copySelfAsUpdate(const char* folder) {
    Str target;
    fullPath(target, selfUpdateName, folder, false);
    if (target.empty()) return false;
    std::string self = platform::moduleFileName();
    if (platform::fileExists(target.chars)) {
        int order = compareProductVersions(self.c_str(), target.chars);
        if (order == -2 || order < 0) return true;
        if (sameContents(self.c_str(), target.chars)) return true;
        platform::FileTime selfTime = 0, targetTime = 0;
        // Reached when the versions give no reason to keep the copy and the contents differ. Equal
        // times, or a time that cannot be read, lead to copying.
        if (platform::fileLastWriteTime(self.c_str(), selfTime) &&
            platform::fileLastWriteTime(target.chars, targetTime) && selfTime < targetTime)
            return true;
    }
    return copyFileReplacing(self.c_str(), target.chars) != 0;
}

void copyByMask(UpdateLog& log, const char* mask, const char* folder, Str& listed, Str& updated,
                EditableList& section, const Str& intact) {
    Str pattern;
    fullPath(pattern, mask, folder, false);
    if (pattern.empty()) return;
    std::string sourceFolder;
    std::vector<std::string> names;
    if (!listMatching(pattern.chars, sourceFolder, names)) return;
    // Sorting makes the order of records and log events independent of the order in which the
    // folder yields its names.
    std::sort(names.begin(), names.end());

    const std::string self = platform::moduleFileName();
    for (const std::string& found : names) {
        std::string source = sourceFolder + found;
        Str name = fromText(found.c_str(), true);
        Str target;
        if (samePath(source.c_str(), self.c_str())) {
            if (!copySelfAsUpdate(folder)) continue;
            name.assignText(selfUpdateName);
            target = joinPath(folder, selfUpdateName);
        } else {
            target = joinPath(folder, found.c_str());
            // A mask can match files already in the folder. Those are not copied onto themselves,
            // but are still recorded below.
            if (!samePath(source.c_str(), target.chars) &&
                !copyFileReplacing(source.c_str(), target.chars))
                continue;
        }
        std::uint32_t crc = 0;
        if (!fileCrc32(target.chars, crc, nullptr, nullptr)) continue;
        mergeEntryLines(section, entryLineFor(name, crc), MergeMode::AddOrReplace);
        appendLineUnlessPresent(listed, name);
        // An unchanged file stops here: it stays in `listed` and in the section, but is neither
        // reported as updated nor logged.
        if (!entryDiffers(intact, name.chars, crc)) continue;
        appendLineUnlessPresent(updated, name);
        Str ext = fromText(extensionPart(name.chars), true);
        if (ext.length == 3 && compareNoCase(ext.chars, "vdb", 3) == 0)
            log.event(LogKind::okRecords, name, baseRecordCount(target.chars), nullptr);
        else
            log.event(LogKind::ok, name, 0, nullptr);
    }
}

// The "-mask," line is recorded even when nothing matched or no path could be formed: "*.old"
// gives "-*.old,".
void deleteByMask(const char* mask, const char* folder, Str& listed, Str& updated,
                  EditableList& section) {
    Str pattern;
    fullPath(pattern, mask, folder, false);
    if (!pattern.empty()) {
        deleteMatching(pattern.chars, [&](const char* name) {
            removeLine(listed, name);
            removeLine(updated, name);
        });
    }
    Str line = fromText("-", true);
    line.appendText(mask);
    line.appendText(",");
    mergeEntryLines(section, line, MergeMode::AddOrReplace);
}
