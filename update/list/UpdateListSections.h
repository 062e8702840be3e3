#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Str.h"

// The regions of an update list:
//
//   [DrWebUpdateList]        head: up to the first "[" after this line
//   [444]                    version section (name with leading digits, not 0)
//   +drw44401.vdb, 1A2B3C4D
//   [info]                   extra section
//   [DrWebUpdateListEnd]     tail: from here to the end
//
// A section runs from its "[" up to the next "[" or the end of the text; its
// name stands between the "[" and the following "]". Names match with exact case.
// Only a "[" that begins a line (after blanks at most) opens a section: a "["
// inside an entry line, such as "+<[Zolk.lst]>x.dll", is part of that line.

struct SectionSpan {
    std::int32_t start; // the "["
    std::int32_t end;   // the next "[" or the end of the text
    std::string name;
};

// The next "[" at or after `from` that begins a line; npos when there is none.
std::size_t findSectionStart(std::string_view text, std::size_t from);

// The sections of `text` from its first "[" on, in text order.
std::vector<SectionSpan> sectionsOf(const Str& text);

// True for names with leading decimal digits of non-zero value, such as "444".
bool isVersionSectionName(const std::string& name);

// Removes the first section "[name]" from `text` and returns it; empty when absent.
Str cutSection(Str& text, const char* name);

// A text of more than 5 bytes without any "[" gets a first line "[version]": the
// three characters four places after the first "+d" (any case) that has a digit
// there, as in +drw44401.vdb; "999" when there is none.
void wrapBareList(Str& text);

struct ListParts {
    Str head;   // from the start up to the first section after "[DrWebUpdateList]"
    Str tail;   // from "[DrWebUpdateListEnd]" to the end
    Str extras; // the sections between that are not version sections, in text order
};

// Splits a list into its parts; `text` keeps only its version sections. A list
// without its first line gets "[DrWebUpdateList]" CR LF as head, one without the
// end marker gets CR LF "[DrWebUpdateListEnd]" as tail.
void splitList(Str& text, ListParts& parts);

// The installed form of a list: the head, then the trimmed lines of `body` (each
// only once, lines naming "drwtoday." last), the extra sections, the program's
// own section when `useZolkLst` is 2, the tail, and that section when it is 1.
Str reassembleList(const ListParts& parts, const Str& body, const Str& zolkSection,
                   std::int32_t useZolkLst);
