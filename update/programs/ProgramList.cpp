/*
 * Runs the program list after an update and keeps the installed update list in step with what it
 * did. The text is taken block by block: interpretBlock reads the commands, FolderTarget carries
 * them out on the anti-virus folder, and the section text that comes back is merged into the
 * installed list and written to disk. The reports, the time limit and the backup flag are shared
 * by all blocks of a run. The intact entries have to be read beforehand, as they decide which
 * copies count as updates.
 */
#include "update/programs/ProgramList.h"

#include <cstring>

#include "core/FileChecksum.h"
#include "core/FileReplace.h"
#include "core/FileStateCache.h"
#include "core/Lines.h"
#include "core/Paths.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/ProgramRun.h"
#include "settings/Settings.h"
#include "update/list/EditableList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/list/UpdateList.h"
#include "update/list/UpdateListSections.h"
#include "update/methods/ListInstall.h"
#include "update/programs/ProgramCommands.h"
#include "update/programs/ProgramListLines.h"

namespace {

const char* const listName = "drweb32.lst";
const char* const sectionLine = "[Zolk.lst]";

// Sets the variables that "%NAME%" in the list's lines can refer to, so it has to run before the
// first block is interpreted. They are set for the whole process and stay set after the run.
// SRCPATH is given a trailing separator.
void setProgramEnvironment(const Settings& s) {
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, true);
    platform::setEnvironmentVariable("WORKPATH", folder);
    programDirectory(folder, pathBufferSize, false);
    platform::setEnvironmentVariable("ZOLKPATH", folder);
    Str source = fromText(s.Source, true);
    addSeparator(source);
    platform::setEnvironmentVariable("SRCPATH", source.chars);
    Str agent =
        s.Agent.empty() ? fromText("Microsoft Internet Explorer", true) : fromStr(s.Agent, true);
    platform::setEnvironmentVariable("AGENT", agent.chars);
    platform::setEnvironmentVariable("PROXY", s.Proxy);
}

// The program list's own target: the commands work on the anti-virus folder
// and the cycle's reports.
class FolderTarget : public ListCommandTarget {
  public:
    // Keeps references and the bare pointer to s.Destination, so the settings, reports and intact
    // entries must outlive the target. One is made for each block.
    FolderTarget(const Settings& s, platform::ProgramRunner& runner, UpdateLog& log, Str& listed,
                 Str& updated, const Str& intact)
        : folder_(s.Destination), runner_(runner), log_(log), listed_(listed), updated_(updated),
          intact_(intact) {}

    void runProgram(const Str& program, const Str& parameters, bool visible,
                    std::uint32_t limitSeconds) override {
        Str path;
        fullPath(path, program.chars, folder_, true);
        // A program that is not there is skipped silently, and the block goes on with its next
        // line.
        if (path.empty() || !platform::fileExists(path.chars)) return;
        Str workFolder = fromText(folder_, true);
        addSeparator(workFolder);
        runner_.run(path.chars, parameters.chars, workFolder.chars, visible, limitSeconds);
    }
    void writeReport(const Str& file, bool updated) override {
        Str path;
        fullPath(path, file.chars, folder_, false);
        // The report is written as it stands at this line: names added by later copies are missing
        // from the file unless the list asks for it again.
        if (!path.empty()) writeFileReplacing(updated ? updated_ : listed_, path.chars, nullptr);
    }
    void copy(const Str& mask, EditableList& section) override {
        copyByMask(log_, mask.chars, folder_, listed_, updated_, section, intact_);
    }
    void copySelf(EditableList& section) override {
        // The executable's full path serves as the mask. copyByMask recognises it among the
        // matches and stores it as "Zolk.upd".
        copyByMask(log_, platform::moduleFileName().c_str(), folder_, listed_, updated_, section,
                   intact_);
    }
    void remove(const Str& mask, EditableList& section) override {
        deleteByMask(mask.chars, folder_, listed_, updated_, section);
    }
    bool stopped() override { return runner_.stopped(); }

  private:
    const char* folder_;
    platform::ProgramRunner& runner_;
    UpdateLog& log_;
    Str& listed_;
    Str& updated_;
    const Str& intact_;
};

// Records a block's section text in the installed list `installed`: in its
// own section and as the CRC of every entry naming a copied file.
Str recordBlock(const Settings& s, Str installed, const Str& blockSection) {
    // interpretBlock puts "[Zolk.lst]" in front of the lines; its 10 characters are cut off here,
    // because `own` already has that heading.
    Str lines =
        blockSection.substring(static_cast<std::int32_t>(std::strlen(sectionLine)), -1, true);
    Str own = cutSection(installed, "Zolk.lst");
    if (own.empty()) own.assignText(sectionLine);
    // The same lines are merged twice in different modes: here they are added to the section or
    // replace lines in it, while the merge below works on the other entries and updates their
    // CRCs.
    mergeEntryLines(own, lines, MergeMode::AddOrReplace);
    ListParts parts;
    splitList(installed, parts);
    mergeEntryLines(installed, lines, MergeMode::UpdateCrc);
    return reassembleList(parts, installed, own, s.UseZolkLst);
}

} // namespace

void readIntactEntries(const Settings& s, Str& intact, FileStateCache* states) {
    // Emptied first, so that an unreadable installed list leaves no entries and later copies then
    // count as updates.
    intact.release();
    Str list;
    if (!list.readFile(joinPath(s.Destination, listName).chars)) return;
    Str section = cutSection(list, "Zolk.lst");
    UpdateListEntry entry;
    Str line;
    for (const char* p = nextLine(section.chars, line, true); p; p = nextLine(p, line, true)) {
        if (!parseEntryLine(line, entry)) continue;
        std::uint32_t crc = 0;
        Str path = joinPath(s.Destination, entry.name.chars);
        // An entry whose file is missing, unreadable or changed is left out, so that copying the
        // file again reports it as updated.
        if (!crc32Through(states, path.chars, crc) || crc != entry.crc) continue;
        intact.appendStr(line);
        intact.appendText("\r\n");
    }
}

// The limit and the backup flag belong to the caller: a "." line in one block still holds for the
// programs of the next.
Str runListBlock(Settings& s, platform::ProgramRunner& runner, UpdateLog& log,
                 const char*& remaining, std::uint32_t& limitSeconds, Str& listed, Str& updated,
                 const Str& intact, bool& noBackup) {
    runner.reset();
    FolderTarget target(s, runner, log, listed, updated, intact);
    return interpretBlock(remaining, limitSeconds, noBackup, target);
}

void runProgramList(Settings& s, platform::ProgramRunner& runner, UpdateLog& log, Str& listed,
                    Str& updated, const Str& intact) {
    if (s.UseZolkLst == 0) return;
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, true);
    Str program;
    if (!program.readFile(joinPath(folder, "Zolk.lst").chars) || program.empty()) return;

    Str installedPath = joinPath(s.Destination, listName);
    Str installed;
    platform::FileTime listTime = 0;
    const bool haveInstalled = installed.readFile(installedPath.chars, &listTime) != 0;
    // Taken before any block runs, so the backup holds the list as it was at the start, whichever
    // block first changes it.
    const Str original = fromStr(installed, true);
    Str backupPath = fromStr(installedPath, true);
    backupPath.appendText(".bak");

    setProgramEnvironment(s);
    std::uint32_t limitSeconds = 0;
    bool noBackup = false;
    // Points into the text of `program`, which must stay unchanged during the loop. It becomes
    // null after the last block.
    const char* remaining = program.chars;
    while (remaining && *remaining) {
        Str section = runListBlock(s, runner, log, remaining, limitSeconds, listed, updated, intact,
                                   noBackup);
        // A stop leaves the block unrecorded and ends the run.
        if (runner.stopped()) return;
        // A block that only started programs or wrote reports has nothing to record, and the list
        // file is left alone.
        if (section.empty()) continue;
        installed = recordBlock(s, std::move(installed), section);
        // The backup is written before the list is replaced, at the first change. An existing
        // ".bak" is kept, and none is made when there was no list or when a "-" line covered the
        // backup's name.
        if (!noBackup && haveInstalled && installed.differs(original) &&
            !platform::fileExists(backupPath.chars))
            original.writeFile(backupPath.chars, &listTime);
        // Writing after each block puts its changes on disk before programs of the next one start,
        // and a later stop does not lose them. The list's earlier time is passed along when there
        // was one.
        writeFileReplacing(installed, installedPath.chars, haveInstalled ? &listTime : nullptr);
    }
}
