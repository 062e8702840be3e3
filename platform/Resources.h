#pragma once

namespace platform {

// Copies string `number` of the program's own string table into `buffer`, at
// most `size` - 1 characters and a terminator, in the system's 8-bit code page.
// Returns the number of characters copied; 0 (and an empty buffer when `size`
// allows one) when the table has no such string.
//
// On Windows the table is the executable's STRINGTABLE resource; natively it
// is the same table compiled in as cp1251 bytes. Both are generated from one
// source and linked into every program that uses texts.
int loadString(int number, char* buffer, int size);

} // namespace platform
