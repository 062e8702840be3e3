#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Str.h"
#include "update/list/ListEditing.h"

// A list text held as lines with search indexes, for merges into long lists.
// It gives exactly the results of the plain text operations (entry-key search,
// cut to the next line, replace to the line's end, trim, append unless present)
// while each search is a lookup instead of a scan of the whole text.
//
// The text is kept as lines: `content` up to the first CR or LF, `trailer` from
// there over every following byte of 32 or below, as the line reader walks it.
// Every line but the first therefore starts with a byte above 32. Lines are
// only ever removed or added at the end, so line numbers follow text order.
class EditableList {
  public:
    struct Pos {
        std::int32_t line = 0;
        std::int32_t offset = 0;
        bool operator<(const Pos& other) const {
            return line != other.line ? line < other.line : offset < other.offset;
        }
    };

    explicit EditableList(const Str& text);
    EditableList(const EditableList&) = delete;
    EditableList& operator=(const EditableList&) = delete;

    Str text() const;
    bool empty() const;

    // findEntryKey from `from` for a case-folded key.
    bool findKey(std::string_view foldedKey, Pos from, Pos& found);
    // True when "+" followed by the case-folded name occurs anywhere.
    bool containsMarkedName(std::string_view foldedName);
    // The rest of the line from `at`, up to its line break.
    std::string_view lineFrom(Pos at) const;

    // Cuts from `at` to the start of the following line.
    void cutToNextLine(Pos at);
    // Replaces from `at` to the end of its line; the line break stays.
    void replaceToLineEnd(Pos at, std::string_view replacement);
    // Removes blanks and control characters from the end of the text.
    void trimEnd();
    // The line alone when the text is empty, else CR LF and the line.
    void appendLine(std::string_view line);
    // As appendLineUnlessPresent.
    void appendLineUnlessPresent(std::string_view line);

    // Set when a merge stopped at the bound on rewritten text; the text is then
    // incomplete and must not be used.
    bool overflowed() const { return overflowed_; }
    // A list kept over several merges: the bound counts from here, as for a
    // list made afresh.
    void restartBound() { rewritten_ = 0; }

  private:
    // Up to 16 bytes packed big-endian into two words, zero-padded, with their
    // count: ordered exactly as the strings would be, by integer comparisons
    // instead of a byte-wise compare at every step of a tree search.
    struct ShortText {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::uint32_t size = 0;
        // `text` as it stands, or last byte first.
        static ShortText of(std::string_view text, bool reversed);
        bool startsWith(const ShortText& prefix) const;
        bool operator<(const ShortText& o) const {
            if (high != o.high) return high < o.high;
            if (low != o.low) return low < o.low;
            return size < o.size;
        }
    };
    // A place in a line by a short folded text there (at most anchorLength
    // bytes: whole rests of lines would grow with the square of a line's
    // length), ordered by that text and then by place.
    struct TextAt {
        ShortText text;
        std::int32_t line;
        std::int32_t offset;
        bool operator<(const TextAt& o) const {
            if (text < o.text) return true;
            if (o.text < text) return false;
            return line != o.line ? line < o.line : offset < o.offset;
        }
    };
    // Where a key could end, by the text before it, last byte first.
    using AnchorSet = std::set<TextAt>;
    // Where the text after a "+" begins, by that text.
    using PlusTailSet = std::set<TextAt>;
    using KeySet = std::set<std::pair<std::string, std::int32_t>>;

    struct Line {
        std::string content;
        std::string folded;
        std::string trailer;
        std::int32_t prev = -1;
        std::int32_t next = -1;
        bool alive = true;
        std::vector<AnchorSet::iterator> anchors;
        std::vector<PlusTailSet::iterator> plusTails;
        bool hasLead = false;
        KeySet::iterator lead;
    };

    void appendRaw(std::string_view text);
    void settle(std::int32_t line);
    void unlink(std::int32_t line);
    void refresh(std::int32_t line);
    // Re-indexes only what depends on the lines before: the presence lead.
    void refreshLead(std::int32_t line);
    void unindex(std::int32_t line);
    void index(std::int32_t line);
    void indexAnchors(std::int32_t line);
    void indexPlusTails(std::int32_t line);
    void indexLead(std::int32_t line);
    void build(bool& built, void (EditableList::*indexOne)(std::int32_t));
    bool leadOf(std::int32_t line, std::string& lead) const;
    bool naiveContains(std::string_view line) const;
    std::set<Pos>& occurrencesOf(std::string_view foldedKey);
    void collectOccurrences(std::string_view foldedKey, std::set<Pos>& at);
    void findOccurrences(std::int32_t line, std::string_view foldedKey, std::set<Pos>& at) const;
    void indexOccurrences(std::int32_t line);
    void unindexOccurrences(std::int32_t line);

    // Every place a recently searched key occurs, kept up to date through edits.
    // A merge searches the same key again and again from growing positions;
    // with thousands of lines of one head, walking all its anchors on each
    // search would make the merge quadratic.
    struct Occurrences {
        std::string key;
        std::set<Pos> at;
    };
    static constexpr std::size_t occurrenceKeys = 4;

    std::vector<Line> lines_;
    std::int32_t last_ = 0;
    AnchorSet anchors_;     // every place a key could end: entry-key search
    PlusTailSet plusTails_; // the text after every "+": marked-name test
    KeySet leads_;          // each line with what precedes it since the last CR LF: presence test
    bool anchorsBuilt_ = false;
    bool plusTailsBuilt_ = false;
    bool leadsBuilt_ = false;
    // Building the anchors costs a few dozen passes over the text (one per
    // anchor insertion against a pass per key): a merge of a few lines finds its
    // keys by such passes instead.
    static constexpr int keysBeforeAnchors = 32;

    std::vector<Occurrences> occurrences_; // most recently used last
    int keysScanned_ = 0;
    std::int64_t rewritten_ = 0; // bytes written by replaceToLineEnd
    bool overflowed_ = false;

    friend void mergeEntryLine(EditableList& target, const Str& line, MergeMode mode);
};

// Merges one source line (as read, without its line break) into the list. Stops
// and marks the list overflowed once the merges have rewritten more text than a
// fetched list may hold.
void mergeEntryLine(EditableList& target, const Str& line, MergeMode mode);

// Merges every non-empty line of `source` into the list, one by one as above:
// what mergeEntryLines does to a text, for a list kept over many merges.
void mergeEntryLines(EditableList& target, const Str& source, MergeMode mode);
