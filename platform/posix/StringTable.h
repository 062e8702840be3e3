#pragma once

namespace platform {

// The string table built into native programs: the counterpart of the Windows
// STRINGTABLE resource, generated from the same source (cp1251 bytes).
struct StringTableEntry {
    int number;
    const char* text;
};

extern const StringTableEntry stringTable[];
extern const int stringTableSize;

} // namespace platform
