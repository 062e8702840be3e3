/*
 * Turns the text of a program list into calls on a ListCommandTarget, one block at a time. Each
 * line is trimmed and has its variables expanded; it then switches raw mode, is kept as a raw
 * line, ends the block or goes to runCommand. Commands and raw lines fill the same section, whose
 * text is the block's result. The caller repeats the call with the moved `remaining` until it is
 * null or at the end of the text.
 */
#include "update/programs/ProgramListLines.h"

#include <cstring>
#include <string_view>

#include "core/Lines.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "update/list/EditableList.h"
#include "update/programs/VariableExpansion.h"

namespace {

const char* const sectionLine = "[Zolk.lst]";

// A shorter prefix also matches the longer command: "!!" starts with "!", so callers test for the
// doubled sign separately.
bool startsWith(const Str& line, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    return static_cast<std::size_t>(line.length) >= n && std::memcmp(line.chars, prefix, n) == 0;
}

// The argument of a file command: the trimmed rest, or the text between its
// double quotes. False for an unclosed quote.
bool commandArgument(const Str& line, std::int32_t skip, Str& argument) {
    argument = line.substring(skip, -1, true);
    argument.trimLeft();
    argument.trimRight();
    // Without a leading quote the whole trimmed rest is the argument, spaces included. With one,
    // `"a b" x` gives the 3 characters `a b`, and what follows the closing quote is ignored.
    if (argument.length == 0 || argument.chars[0] != '"') return true;
    const char* close = std::strchr(argument.chars + 1, '"');
    if (!close) return false;
    argument =
        fromBytes(argument.chars + 1, static_cast<std::int32_t>(close - argument.chars - 1), true);
    return true;
}

// The first character picks the command, and a line with none of the signs is a mask to copy. "*"
// must be the whole line: "*.exe" falls through to the last branch. Lines with an empty argument
// or an unclosed quote do nothing.
void runCommand(const Str& line, std::uint32_t& limitSeconds, bool& noBackup, EditableList& section,
                ListCommandTarget& target) {
    Str argument;
    if (startsWith(line, "!")) {
        bool hidden = startsWith(line, "!!");
        Str rest = line.substring(hidden ? 2 : 1, -1, true);
        rest.trimLeft();
        Str program;
        const char* after = firstToken(program, rest.chars);
        if (!after || program.empty()) return;
        Str parameters = fromText(after, true);
        parameters.trimLeft();
        target.runProgram(program, parameters, !hidden, limitSeconds);
    } else if (startsWith(line, ">")) {
        bool updated = startsWith(line, ">>");
        if (commandArgument(line, updated ? 2 : 1, argument) && !argument.empty())
            target.writeReport(argument, updated);
    } else if (line.equalsText("*")) {
        target.copySelf(section);
    } else if (startsWith(line, "+")) {
        if (commandArgument(line, 1, argument) && !argument.empty()) target.copy(argument, section);
    } else if (startsWith(line, "-")) {
        if (!commandArgument(line, 1, argument) || argument.empty()) return;
        target.remove(argument, section);
        // A list that deletes the backup is not given a new one in this run.
        if (!noBackup && matchesMask("drweb32.lst.bak", argument.chars)) noBackup = true;
    } else if (startsWith(line, ".")) {
        Str rest = line.substring(1, -1, true);
        rest.trimLeft();
        // The limit changes only when a digit follows: ". 30" passes "30" to the parser, while "."
        // or ".x" keeps the earlier limit.
        if (rest.length > 0 && rest.chars[0] >= '0' && rest.chars[0] <= '9')
            parseNumber(rest.chars, limitSeconds, 10);
    } else if (commandArgument(line, 0, argument) && !argument.empty()) {
        target.copy(argument, section);
    }
}

} // namespace

Str interpretBlock(const char*& remaining, std::uint32_t& limitSeconds, bool& noBackup,
                   ListCommandTarget& target) {
    EditableList section{Str()};
    bool raw = false;
    Str line;
    const char* next = nullptr;
    bool ended = false;
    for (const char* p = remaining; (next = nextLine(p, line, true)); p = next) {
        line.trimLeft();
        line.trimRight();
        // Expansion comes before the markers and commands are recognised, so a variable's value
        // can supply them, and raw lines are expanded too.
        expandVariables(line);
        // Tested ahead of raw mode, or a raw part could never be closed. Within a raw part "==="
        // is an ordinary line and does not end the block.
        if (startsWith(line, "---")) {
            raw = !raw;
            continue;
        }
        if (raw) {
            section.appendLine(std::string_view(line.chars, static_cast<std::size_t>(line.length)));
            continue;
        }
        if (startsWith(line, "===")) {
            remaining = next;
            ended = true;
            break;
        }
        runCommand(line, limitSeconds, noBackup, section, target);
        // `remaining` has not moved yet. The section is dropped, though commands already carried
        // out keep their effect.
        if (target.stopped()) return Str();
    }
    if (!ended) remaining = nullptr;
    // Merges that reached the bound on rewritten text leave the lines incomplete:
    // such a block records nothing.
    if (section.overflowed()) return Str();
    Str lines = section.text();
    lines.trimLeft();
    lines.trimRight();
    if (lines.empty()) return lines;
    Str out = fromText(sectionLine, true);
    out.appendText("\r\n");
    out.appendStr(lines);
    return out;
}
