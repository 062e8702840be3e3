#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Str.h"

// One entry line of an update list, as in
//
//   +<wnt>%SYSDIR%\drivers\dwprot.sys, 1A2B3C4D
//   -drw44401.vdb,
//   =drw44402.vdb, 0BADF00D
//
// marker, optional condition "<...>", optional macro "%...%", path up to the
// first ",", then the CRC-32 in hexadecimal.
struct ListEntryParts {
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

// An entry with the storage its parsed parts borrow.
struct UpdateListEntry : ListEntryParts {
    UpdateListEntry() = default;
    // Copies keep their own parts: a copy borrows from its own storage.
    UpdateListEntry(const UpdateListEntry& other);
    UpdateListEntry& operator=(const UpdateListEntry& other);
    ~UpdateListEntry() = default;

    // Sets `path` to `folder` followed by `file`.
    void setPath(std::string_view folder, std::string_view file);

  private:
    friend int parseEntryLine(std::string_view line, UpdateListEntry& entry);
    // The parts the parse made, each followed by a zero, which head, path, name
    // and ext borrow: a walk parses thousands of lines into one entry, and its
    // storage is reused instead of four allocations a line. A part assigned
    // from outside is an ordinary owned value.
    std::string storage_;
    // Appends `part` and a zero to the storage and returns where it starts;
    // the parts already there are borrowed anew when the storage moves.
    std::size_t store(std::string_view part);
    void rebind(const char* oldData, std::size_t oldSize);
};

// Parses one line (no filtering). Returns `entry.wellFormed`. The line must
// not lie in the entry's own parts.
int parseEntryLine(std::string_view line, UpdateListEntry& entry);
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
