#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/Str.h"
#include "update/list/KeyIndex.h"
#include "update/list/ListEditing.h"

// A list in the plain shape the program writes itself, merged by a lookup per
// line: what the archive method collects from its archives and the installed
// list it merges them into. Each line is either an entry line as entryLineFor
// writes it ("+", a name of letters, digits, "_" and ".", ",", blanks, eight
// upper-case hexadecimal digits) or a version section line ("[", digits,
// "]"); lines are joined by CR LF, and no two have the same key (the entry's
// "+name" without regard to case, or the section line itself).
//
// In that shape the general merge (mergeEntryLines on an EditableList) comes
// down to this: a line's key occurs only at the start of the one line with
// that key (no line holds a "-", a second "+" or a "[" elsewhere), so an add
// rewrites that line or appends the new one, and a remove drops it. Anything
// else is refused and left to the general merge, which then gives the same
// text as this would have.
class KeyedEntryList {
  public:
    // False, and empty, when `text` is not in the shape.
    bool assign(const Str& text);
    // False when `source` (or the mode) is not for this list: nothing changes.
    bool merge(const Str& source, MergeMode mode);
    Str text() const;
    bool empty() const { return index_.empty(); }

    // The line's key ("+name" or the section line), or empty when the line
    // is not in the shape. No line in the shape starts another but itself.
    static std::string_view keyOf(std::string_view line);

  private:
    // A line and its key ("+name", or the section line), both within the text
    // they came in.
    struct KeyedLine {
        std::string_view text;
        std::string_view key;
    };
    // Keys compare as the general merge compares names: without regard to case.
    struct KeyHash {
        std::size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // The lines of `text` with their keys, pointing into a copy of it that the
    // list keeps; false (and nothing kept) when one is out of the shape.
    bool take(const Str& text, std::vector<KeyedLine>& lines);

    // Every text taken in, unchanged: the lines and keys point into them, so a
    // merge copies each text once instead of each line and key apart.
    std::deque<std::string> texts_;
    std::vector<std::string_view> lines_; // in text order; an empty one was removed
    KeyIndex<KeyHash, KeyEqual> index_;   // a key to its line's place in lines_
};
