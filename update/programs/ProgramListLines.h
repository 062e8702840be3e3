#pragma once
#include <cstdint>

#include "core/Str.h"

class EditableList;

// What the lines of a program list ask for. The interpreter below reads the
// lines; a target carries the commands out (the program list's own target
// works on the anti-virus folder, a test or fuzzer may only record them).
class ListCommandTarget {
  public:
    virtual ~ListCommandTarget() = default;
    // "!" (visible) and "!!": the program as written and its parameters.
    virtual void runProgram(const Str& program, const Str& parameters, bool visible,
                            std::uint32_t limitSeconds) = 0;
    // ">" (the listed files) and ">>" (the updated files) into `file`.
    virtual void writeReport(const Str& file, bool updated) = 0;
    // "+" and plain masks; "*" (the running executable); "-" masks. Each records
    // what it did in the block's `section`, held as lines for the whole block so
    // that a long block is not re-read for each of its commands.
    virtual void copy(const Str& mask, EditableList& section) = 0;
    virtual void copySelf(EditableList& section) = 0;
    virtual void remove(const Str& mask, EditableList& section) = 0;
    // A stop ends the block after the current line.
    virtual bool stopped() = 0;
};

// Interprets the block at `remaining` (lines trimmed, variables expanded,
// "---" switching between commands and raw lines) and moves `remaining` past
// its "===" line, or to null at the end of the text; a stop leaves it where it
// was and returns empty. `limitSeconds` is changed by "." lines, `noBackup`
// set by a "-" mask that matches the list's ".bak". Returns the block's
// section text: "[Zolk.lst]" CR LF and its lines, or empty.
Str interpretBlock(const char*& remaining, std::uint32_t& limitSeconds, bool& noBackup,
                   ListCommandTarget& target);
