#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/Str.h"
#include "update/list/KeyIndex.h"

// Line editing of update lists and the lists derived from them: CR LF separated
// lines (LF or CR alone are accepted when reading; blank lines are ignored).

enum class MergeMode {
    AddOrReplace, // each source entry replaces the lines with its head, or is appended
    Remove,       // the lines with each source entry's head are deleted
    UpdateCrc     // the CRC column of every line naming each source entry is rewritten
};

// Appends CR LF and `line` unless the list is empty (it becomes the line), equals
// the line, or holds CR LF followed by the line anywhere after its start (exact
// case; a longer line that begins with the same text counts as present).
void appendLineUnlessPresent(Str& list, const Str& line);

// Cuts the first line equal to `line` without regard to case, with its line break
// and the next line's leading blanks. True when a line was removed.
bool removeLine(Str& list, const char* line);

// Position of the first occurrence of `key` (without regard to case) at or after
// `from` that is followed by a character of code 32 or below, the end of the
// text, "," or "|"; -1 when none (always for an empty key).
std::int32_t findEntryKey(const Str& text, const Str& key, std::int32_t from = 0);

// Merges every non-empty line of `source` into `target`. AddOrReplace also drops
// target lines holding the same name with the opposite marker and appends ";"
// comment lines as they are; lines with an unclosed condition or macro are
// skipped, as are lines without a CRC in UpdateCrc mode. 0, with the target
// unchanged, when the merge would rewrite more text than a fetched list may
// hold (a long line merged into very many lines of its head).
int mergeEntryLines(Str& target, const Str& source, MergeMode mode);

// False only when the first entry of that name (without regard to case) in the
// list carries that CRC.
bool entryDiffers(const Str& list, const char* name, std::uint32_t crc);

// Builds a list line by line as appendLineUnlessPresent would from an empty
// list, with each presence test a lookup instead of a search through the text.
// Lines must hold no CR or LF, and must outlive the collector (it keeps views
// of them).
class LineCollector {
  public:
    void add(std::string_view line);
    // Room for about `lines` lines, so that the text and the lookup grow once.
    void reserve(std::size_t lines, std::size_t bytes);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    // Every line but the first. While all are in the shape the program writes
    // (KeyedEntryList), none starts another, so a line is there only whole: a
    // lookup in `shaped_`. The first line out of the shape moves them all to
    // `ordered_`, where a line is there when one starts with it.
    KeyIndex<std::hash<std::string_view>, std::equal_to<std::string_view>> shaped_;
    std::set<std::string_view> ordered_;
    bool anyOutOfShape_ = false;
};
