#pragma once

namespace platform {

// Compares `count` characters of `a` and `b` without regard to case in the
// user's locale: -1 (a < b), 0 (equal), 1 (a > b), 2 when the comparison fails.
// On Windows this is the system comparison; natively an equivalent for cp1251
// text (ASCII and Cyrillic letters, Ё/ё included).
int compareNoCase(const char* a, const char* b, int count);

// Folds one 8-bit character to the form compareNoCase treats as equal to it.
// Used to build case-folded copies of text once, instead of comparing at every position.
unsigned char foldCase(unsigned char c);

} // namespace platform
