#pragma once
#include <cstdint>

#include "core/Str.h"

// One entry line of an update list, as in
//
//   +<wnt>%SYSDIR%\drivers\dwprot.sys, 1A2B3C4D
//   -drw44401.vdb,
//   =drw44402.vdb, 0BADF00D
//
// marker, optional condition "<...>", optional macro "%...%", path up to the
// first ",", then the CRC-32 in hexadecimal.
struct UpdateListEntry {
    Str name; // the file-name part of the path; may hold wildcards in a "-" entry
    Str head; // the trimmed line up to its first ","
    Str path; // the path after the macro and the "|" cut
    Str ext;  // extension of `name`, lower-cased
    std::uint32_t crc = 0;
    char marker = 0;     // first character of the trimmed line
    int hasDir = 0;      // the path holds a "\"
    int osCondition = 0; // 0 none, 1 "wnt", 2 "w95"
    int crcPresent = 0;  // something followed the comma
    int wellFormed = 0;  // 0: unclosed condition or macro, the line is to be ignored
};

// Parses one line (no filtering). Returns `entry.wellFormed`.
int parseEntryLine(const Str& line, UpdateListEntry& entry);

// Parses the next non-empty line at `text` into `entry`; returns the position
// after it (past the line break and the next line's leading blanks), or null at
// the end of the text.
const char* parseEntry(const char* text, UpdateListEntry& entry);

// The CRC column: eight upper-case hexadecimal digits.
Str crcColumn(std::uint32_t crc);

// The entry line the program writes for a file: "+", the name, ",", blanks up to
// column 13 of the name (none at exactly 13, one past it), the CRC column.
Str entryLineFor(const Str& name, std::uint32_t crc);
