#pragma once
#include <string_view>

#include "core/Str.h"

// Takes the line at `text` (up to the first CR or LF, or the end) into `line`
// and returns a pointer past it and past every following byte of 0x20 or less.
// Null when `text` is null or at its end. With `skipEmpty` an empty line is
// passed over and the next one taken.
const char* nextLine(const char* text, Str& line, bool skipEmpty);
// The same, with `line` a view into `text` instead of a copy.
const char* nextLine(const char* text, std::string_view& line, bool skipEmpty);

// The first token of `text`: between double quotes when it starts with one
// (result just after the closing quote; null and `token` unchanged without one),
// otherwise up to the first blank (result at that blank, or at the terminator).
const char* firstToken(Str& token, const char* text);

// Item `index` (0-based, untrimmed) of a `separator`-joined text; empty past the last.
void listItem(Str& item, int index, const char* text, const char* separator);
