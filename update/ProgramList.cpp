/*
 * Runs the commands of the program folder's Zolk.lst and records their results in the installed
 * update list. runProgramList hands the text to runListBlock, which executes one block up to
 * "===", moves the caller's position forward and returns the block's raw text under a section
 * heading. recordBlock merges that text into the list, which is written back before the next block
 * starts. The time limit and the backup flag carry over from block to block. One shared runner
 * starts the programs and carries the stop request from stopProgramList.
 */
#include "update/ProgramList.h"

#include <cstring>

#include "core/FileChecksum.h"
#include "core/FileReplace.h"
#include "core/Lines.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/ProgramRun.h"
#include "settings/Settings.h"
#include "update/ListEditing.h"
#include "update/ListEntry.h"
#include "update/ListInstall.h"
#include "update/ProgramCommands.h"
#include "update/UpdateList.h"
#include "update/UpdateListSections.h"
#include "update/VariableExpansion.h"

namespace {

const char* const listName = "drweb32.lst";
const char* const sectionLine = "[Zolk.lst]";

// Created on first use, so a stop request and the running block work on the same object.
platform::ProgramRunner& runner() {
    static platform::ProgramRunner instance;
    return instance;
}

bool startsWith(const Str& line, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    return static_cast<std::size_t>(line.length) >= n && std::memcmp(line.chars, prefix, n) == 0;
}

// The argument of a file command: the trimmed rest, or the text between its
// double quotes. False for an unclosed quote.
bool commandArgument(const Str& line, std::int32_t skip, Str& argument) {
    // For example, +"my files\a.vdb" x yields my files\a.vdb: text after the closing quote is
    // dropped. A quote that is not the first character stays part of the argument.
    argument = line.substring(skip, -1, true);
    argument.trimLeft();
    argument.trimRight();
    if (argument.length == 0 || argument.chars[0] != '"') return true;
    const char* close = std::strchr(argument.chars + 1, '"');
    if (!close) return false;
    argument =
        fromBytes(argument.chars + 1, static_cast<std::int32_t>(close - argument.chars - 1), true);
    return true;
}

// Changes the environment of the whole process, and the values stay after the run.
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

// Picks the command by its prefix; a malformed line is skipped without an error. The longer
// prefixes "!!" and ">>" are told apart inside the branch of the shorter one.
void runCommandLine(const Settings& s, const Str& line, std::uint32_t& limitSeconds, Str& listed,
                    Str& updated, Str& section, const Str& intact, bool& noBackup) {
    const char* folder = s.Destination;
    Str argument;
    if (startsWith(line, "!")) {
        bool hidden = startsWith(line, "!!");
        // "!!tool.exe /q" skips two characters and runs tool.exe with "/q" and a hidden window.
        // The program path is resolved against the anti-virus folder, and a missing program is
        // skipped.
        Str rest = line.substring(hidden ? 2 : 1, -1, true);
        rest.trimLeft();
        Str program;
        const char* after = firstToken(program, rest.chars);
        if (!after || program.empty()) return;
        Str parameters = fromText(after, true);
        parameters.trimLeft();
        Str path;
        fullPath(path, program.chars, folder, true);
        if (path.empty() || !platform::fileExists(path.chars)) return;
        Str workFolder = fromText(folder, true);
        addSeparator(workFolder);
        runner().run(path.chars, parameters.chars, workFolder.chars, !hidden, limitSeconds);
    } else if (startsWith(line, ">")) {
        bool updatedReport = startsWith(line, ">>");
        if (!commandArgument(line, updatedReport ? 2 : 1, argument) || argument.empty()) return;
        Str path;
        fullPath(path, argument.chars, folder, false);
        // ">>" writes the report of updated files, ">" that of listed files.
        if (!path.empty()) (updatedReport ? updated : listed).writeFile(path.chars);
    } else if (line.equalsText("*")) {
        copyByMask(platform::moduleFileName().c_str(), folder, listed, updated, section, intact);
    } else if (startsWith(line, "+")) {
        if (commandArgument(line, 1, argument) && !argument.empty())
            copyByMask(argument.chars, folder, listed, updated, section, intact);
    } else if (startsWith(line, "-")) {
        if (!commandArgument(line, 1, argument) || argument.empty()) return;
        deleteByMask(argument.chars, folder, listed, updated, section);
        // "-*.bak" also matches the list's backup. The flag then stays set for the rest of the
        // run, or runProgramList would create the deleted backup again.
        if (!noBackup && matchesMask("drweb32.lst.bak", argument.chars)) noBackup = true;
    } else if (startsWith(line, ".")) {
        Str rest = line.substring(1, -1, true);
        rest.trimLeft();
        // ".30" sets the limit for later "!" lines, in following blocks too; without a leading
        // digit the old limit stays.
        if (rest.length > 0 && rest.chars[0] >= '0' && rest.chars[0] <= '9')
            parseNumber(rest.chars, limitSeconds, 10);
    } else {
        // Blank lines also land here and do nothing, because their argument is empty.
        if (commandArgument(line, 0, argument) && !argument.empty())
            copyByMask(argument.chars, folder, listed, updated, section, intact);
    }
}

// Records a block's section text in the installed list `installed`: in its
// own section and as the CRC of every entry naming a copied file.
Str recordBlock(const Settings& s, Str installed, const Str& blockSection) {
    // Relies on the heading that runListBlock puts first: its 10 characters are skipped, leaving
    // the entry lines.
    Str lines =
        blockSection.substring(static_cast<std::int32_t>(std::strlen(sectionLine)), -1, true);
    // Taken out before the CRC merge below, so the section and the other entries are merged under
    // different modes and joined again at the end.
    Str own = cutSection(installed, "Zolk.lst");
    if (own.empty()) own.assignText(sectionLine);
    mergeEntryLines(own, lines, MergeMode::AddOrReplace);
    ListParts parts;
    splitList(installed, parts);
    mergeEntryLines(installed, lines, MergeMode::UpdateCrc);
    return reassembleList(parts, installed, own, s.UseZolkLst);
}

} // namespace

void readIntactEntries(const Settings& s, Str& intact) {
    intact.release();
    Str list;
    if (!list.readFile(joinPath(s.Destination, listName).chars)) return;
    Str section = cutSection(list, "Zolk.lst");
    UpdateListEntry entry;
    Str line;
    for (const char* p = nextLine(section.chars, line, true); p; p = nextLine(p, line, true)) {
        // The name is checked before it is joined to the folder, so a rejected name is not opened.
        if (!parseEntryLine(line, entry) || !isSafeListFileName(entry.name)) continue;
        std::uint32_t crc = 0;
        Str path = joinPath(s.Destination, entry.name.chars);
        if (!fileCrc32(path.chars, crc, nullptr, nullptr) || crc != entry.crc) continue;
        intact.appendStr(line);
        intact.appendText("\r\n");
    }
}

// `remaining` is both input and output: it moves behind "===", or becomes null at the end of the
// text. A stop returns an empty string and leaves it unchanged, so the caller must test stopped()
// before it treats an empty result as a block without a section.
Str runListBlock(Settings& s, const char*& remaining, std::uint32_t& limitSeconds, Str& listed,
                 Str& updated, const Str& intact, bool& noBackup) {
    runner().reset();
    Str section;
    bool raw = false;
    Str line;
    const char* p = remaining;
    const char* next = nullptr;
    bool ended = false;
    for (; (next = nextLine(p, line, true)); p = next) {
        line.trimLeft();
        line.trimRight();
        // Expansion comes before the marker tests, so an expanded value can itself form a command,
        // and raw lines are expanded too.
        expandVariables(line);
        // Tested ahead of the commands, as "---" would otherwise count as a "-" deletion.
        if (startsWith(line, "---")) {
            raw = !raw;
            continue;
        }
        // Raw text is taken before the "===" test, so "===" between two "---" lines is section
        // text and does not end the block.
        if (raw) {
            if (!section.empty()) section.appendText("\r\n");
            section.appendStr(line);
            continue;
        }
        if (startsWith(line, "===")) {
            remaining = next;
            ended = true;
            break;
        }
        runCommandLine(s, line, limitSeconds, listed, updated, section, intact, noBackup);
        if (runner().stopped()) return Str();
    }
    // A last block without "===" still counts and ends the caller's loop.
    if (!ended) remaining = nullptr;
    section.trimLeft();
    section.trimRight();
    if (section.empty()) return section;
    Str out = fromText(sectionLine, true);
    out.appendText("\r\n");
    out.appendStr(section);
    return out;
}

void runProgramList(Settings& s, Str& listed, Str& updated, const Str& intact) {
    if (s.UseZolkLst == 0) return;
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, true);
    Str program;
    if (!program.readFile(joinPath(folder, "Zolk.lst").chars) || program.empty()) return;

    Str installedPath = joinPath(s.Destination, listName);
    Str installed;
    platform::FileTime listTime = 0;
    const bool haveInstalled = installed.readFile(installedPath.chars, &listTime) != 0;
    // Kept from before the first block, so a backup made after a later block still holds the list
    // as it was at the start.
    const Str original = fromStr(installed, true);
    Str backupPath = fromStr(installedPath, true);
    backupPath.appendText(".bak");

    setProgramEnvironment(s);
    std::uint32_t limitSeconds = 0;
    bool noBackup = false;
    // Points into `program`, which must stay unchanged while the loop runs.
    const char* remaining = program.chars;
    while (remaining && *remaining) {
        Str section = runListBlock(s, remaining, limitSeconds, listed, updated, intact, noBackup);
        // A stop leaves the block unrecorded and ends the run.
        if (runner().stopped()) return;
        if (section.empty()) continue;
        installed = recordBlock(s, std::move(installed), section);
        // An existing backup is kept, and none is made when there was no list or its text is
        // unchanged.
        if (!noBackup && haveInstalled && installed.differs(original) &&
            !platform::fileExists(backupPath.chars))
            original.writeFile(backupPath.chars, &listTime);
        // Written after each recorded block, so a later stop keeps the earlier records. The list
        // keeps the file time it was read with.
        writeFileReplacing(installed, installedPath.chars, haveInstalled ? &listTime : nullptr);
    }
}

// Takes effect in runListBlock after the current command line returns.
void stopProgramList() {
    runner().stop();
}
