/*
 * Merges entry lines into a long list text that is held as linked lines with search indexes.
 * mergeEntryLine() parses a source line, looks its key up with findKey(), edits the lines found
 * and appends the source line when nothing was replaced. An edit changes a line's text first and
 * then calls settle() or refresh(), which restore the line layout and bring the indexes back in
 * step; a search before that would meet stale places. The three tree indexes are built on first
 * use, while the places of the last few searched keys are cached and updated with the edits.
 */
#include "update/list/EditableList.h"

#include <algorithm>
#include <climits>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "core/Text.h"
#include "update/list/ListEntry.h"

namespace {

// Keys longer than this are matched on their last bytes and then compared whole.
// Short enough for the standard string's in-place buffer, so indexing a line
// allocates no text; long enough to tell entry names apart.
constexpr std::size_t anchorLength = 15;
static_assert(anchorLength <= 16, "anchors are packed into two words");

// Every line holding a source entry's head is rewritten with that entry, so a
// long line merged into thousands of lines of its head would multiply into a
// list of gigabytes. No honest merge writes more than a fetched list may hold
// (the same bound as a body fetched into memory).
constexpr std::int64_t maxRewritten = 64 * 1024 * 1024;

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}
// A key must be followed by one of these bytes or by the line's end: "abc" is found in "abc,1" but
// not in "abcd".
bool endsKey(char c) {
    return isBlank(c) || c == ',' || c == '|';
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// The first byte goes to the top of `high` and the ninth to the top of `low`, so comparing the
// words as integers compares the bytes in order: "ab" gives high 0x6162000000000000 and size 2.
// The size settles ties between zero padding and real zero bytes.
EditableList::ShortText EditableList::ShortText::of(std::string_view text, bool reversed) {
    ShortText t;
    t.size = static_cast<std::uint32_t>(text.size());
    for (std::size_t k = 0; k < text.size() && k < 16; ++k) {
        const auto byte =
            static_cast<unsigned char>(reversed ? text[text.size() - 1 - k] : text[k]);
        std::uint64_t& word = k < 8 ? t.high : t.low;
        word |= std::uint64_t{byte} << (56 - 8 * (k % 8));
    }
    return t;
}

namespace {

// The first `count` bytes of a packed word, the rest cleared.
std::uint64_t leadingBytes(std::uint32_t count) {
    if (count == 0) return 0;
    // Shifting a 64-bit word by 64 is undefined, so a full word is answered here. Below that, 3
    // gives 0xFFFFFF0000000000.
    if (count >= 8) return ~std::uint64_t{0};
    return ~(~std::uint64_t{0} >> (8 * count));
}

} // namespace

// Masks this text down to the prefix's length and compares words: a prefix of 10 bytes takes all
// of `high` and two bytes of `low`. The prefix needs no mask, as its unused bytes are already
// zero.
bool EditableList::ShortText::startsWith(const ShortText& prefix) const {
    if (size < prefix.size) return false;
    const std::uint32_t inLow = prefix.size > 8 ? prefix.size - 8 : 0;
    return (high & leadingBytes(prefix.size)) == prefix.high &&
           (low & leadingBytes(inLow)) == prefix.low;
}

EditableList::EditableList(const Str& text) {
    lines_.emplace_back();
    appendRaw(std::string_view(text.chars, static_cast<std::size_t>(text.length)));
}

Str EditableList::text() const {
    std::string out;
    for (std::int32_t i = 0; i >= 0; i = lines_[static_cast<std::size_t>(i)].next) {
        const Line& l = lines_[static_cast<std::size_t>(i)];
        out += l.content;
        out += l.trailer;
    }
    return fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}

bool EditableList::empty() const {
    return last_ == 0 && lines_[0].content.empty() && lines_[0].trailer.empty();
}

bool EditableList::findKey(std::string_view foldedKey, Pos from, Pos& found) {
    // An empty key would match at every place where a key may end.
    if (foldedKey.empty()) return false;
    std::set<Pos>& at = occurrencesOf(foldedKey);
    auto it = at.lower_bound(from);
    if (it == at.end()) return false;
    found = *it;
    return true;
}

// A small cache, searched in order, whose front entry is the least recently used and is dropped
// when a fifth key comes. One merged line searches at most two keys, its own and the opposite one,
// so they do not push each other out. The returned set is good until the next call, which may
// rotate or erase entries.
std::set<EditableList::Pos>& EditableList::occurrencesOf(std::string_view foldedKey) {
    for (std::size_t i = 0; i < occurrences_.size(); ++i) {
        if (occurrences_[i].key != foldedKey) continue;
        std::rotate(occurrences_.begin() + static_cast<std::ptrdiff_t>(i),
                    occurrences_.begin() + static_cast<std::ptrdiff_t>(i) + 1, occurrences_.end());
        return occurrences_.back().at;
    }
    if (occurrences_.size() == occurrenceKeys) occurrences_.erase(occurrences_.begin());
    Occurrences added;
    added.key = foldedKey;
    collectOccurrences(foldedKey, added.at);
    occurrences_.push_back(std::move(added));
    return occurrences_.back().at;
}

// Every place the key ends where an entry key may end: by a pass over the
// lines for the first few dozen keys, then from the anchors.
void EditableList::collectOccurrences(std::string_view foldedKey, std::set<Pos>& at) {
    // Only keys missing from the cache count here: the first 32 are found by a pass over the
    // lines, and the next one builds the anchors.
    if (!anchorsBuilt_ && keysScanned_ < keysBeforeAnchors) {
        ++keysScanned_;
        for (std::int32_t i = 0; i >= 0; i = lines_[static_cast<std::size_t>(i)].next)
            findOccurrences(i, foldedKey, at);
        return;
    }
    build(anchorsBuilt_, &EditableList::indexAnchors);
    std::size_t probeLength = foldedKey.size() < anchorLength ? foldedKey.size() : anchorLength;
    const ShortText probe = ShortText::of(foldedKey.substr(foldedKey.size() - probeLength), true);
    // Anchor texts run backwards from a possible key end, so those ending in the key stand
    // together, starting at this bound. For key "+abc" the probe is "cba+"; the line "x+abc,1" has
    // the anchor "cba+x" at offset 5, and the key starts at 5 - 4 = 1.
    for (auto it = anchors_.lower_bound(TextAt{probe, INT_MIN, INT_MIN});
         it != anchors_.end() && it->text.startsWith(probe); ++it) {
        std::int64_t start =
            static_cast<std::int64_t>(it->offset) - static_cast<std::int64_t>(foldedKey.size());
        // Happens only for keys longer than an anchor: a 20-byte key whose last 15 bytes match at
        // offset 17 would start at -3.
        if (start < 0) continue;
        if (foldedKey.size() > anchorLength &&
            lines_[static_cast<std::size_t>(it->line)].folded.compare(
                static_cast<std::size_t>(start), foldedKey.size(), foldedKey) != 0)
            continue;
        at.insert(at.end(), Pos{it->line, static_cast<std::int32_t>(start)});
    }
}

void EditableList::findOccurrences(std::int32_t i, std::string_view foldedKey,
                                   std::set<Pos>& at) const {
    const Line& l = lines_[static_cast<std::size_t>(i)];
    // Steps on by one byte, not by the key's length, so overlapping places are found too. Offsets
    // found in `folded` are used in `content` unchanged, so the two must match byte for byte in
    // position.
    for (std::size_t p = l.folded.find(foldedKey); p != std::string::npos;
         p = l.folded.find(foldedKey, p + 1)) {
        std::size_t end = p + foldedKey.size();
        if (end == l.folded.size() || endsKey(l.content[end]))
            at.insert(Pos{i, static_cast<std::int32_t>(p)});
    }
}

void EditableList::indexOccurrences(std::int32_t i) {
    for (Occurrences& o : occurrences_)
        findOccurrences(i, o.key, o.at);
}

void EditableList::unindexOccurrences(std::int32_t i) {
    // Places are ordered by line first, so those of line `i` are the range from its lowest
    // possible offset to that of line i + 1.
    for (Occurrences& o : occurrences_)
        o.at.erase(o.at.lower_bound(Pos{i, INT_MIN}), o.at.lower_bound(Pos{i + 1, INT_MIN}));
}

bool EditableList::containsMarkedName(std::string_view foldedName) {
    build(plusTailsBuilt_, &EditableList::indexPlusTails);
    const ShortText probe = ShortText::of(foldedName.substr(0, anchorLength), false);
    for (auto it = plusTails_.lower_bound(TextAt{probe, INT_MIN, INT_MIN});
         it != plusTails_.end() && it->text.startsWith(probe); ++it) {
        // The index holds 15 bytes after each plus, which decides a name up to that length. A
        // longer name is compared again with the line's full folded text.
        if (foldedName.size() <= anchorLength) return true;
        const std::string& f = lines_[static_cast<std::size_t>(it->line)].folded;
        if (startsWith(std::string_view(f).substr(static_cast<std::size_t>(it->offset)),
                       foldedName))
            return true;
    }
    return false;
}

// The view points into the line's own text and is valid only until that line is edited, so callers
// copy what they need before replacing.
std::string_view EditableList::lineFrom(Pos at) const {
    const std::string& content = lines_[static_cast<std::size_t>(at.line)].content;
    std::size_t offset = static_cast<std::size_t>(at.offset);
    if (offset > content.size()) offset = content.size();
    return std::string_view(content).substr(offset);
}

void EditableList::cutToNextLine(Pos at) {
    Line& l = lines_[static_cast<std::size_t>(at.line)];
    if (static_cast<std::size_t>(at.offset) < l.content.size())
        l.content.resize(static_cast<std::size_t>(at.offset));
    std::int32_t next = l.next;
    if (next >= 0) {
        Line& n = lines_[static_cast<std::size_t>(next)];
        l.content += n.content;
        l.trailer = n.trailer;
        unlink(next);
    } else {
        l.trailer.clear();
    }
    settle(at.line);
}

void EditableList::replaceToLineEnd(Pos at, std::string_view replacement) {
    // Counted before the comparison below, so replacements that change nothing also use up the
    // bound.
    rewritten_ += static_cast<std::int64_t>(replacement.size());
    // Merging a list into one that already holds its lines rewrites them with
    // the same text: nothing changes, and nothing needs indexing again.
    if (lineFrom(at) == replacement) return;
    Line& l = lines_[static_cast<std::size_t>(at.line)];
    if (static_cast<std::size_t>(at.offset) < l.content.size())
        l.content.resize(static_cast<std::size_t>(at.offset));
    l.content += replacement;
    settle(at.line);
}

void EditableList::trimEnd() {
    for (;;) {
        Line& l = lines_[static_cast<std::size_t>(last_)];
        l.trailer.clear();
        const std::size_t before = l.content.size();
        while (!l.content.empty() && isBlank(l.content.back()))
            l.content.pop_back();
        if (l.content.empty() && last_ != 0) {
            unlink(last_);
            continue;
        }
        // The line's indexes hold its own text only; the break after the last
        // line feeds none of them.
        if (l.content.size() != before) refresh(last_);
        return;
    }
}

void EditableList::appendLine(std::string_view line) {
    if (empty()) {
        appendRaw(line);
    } else {
        std::string text = "\r\n";
        text += line;
        appendRaw(text);
    }
}

void EditableList::appendLineUnlessPresent(std::string_view line) {
    if (empty()) {
        appendRaw(line);
        return;
    }
    // The searches below want a CR LF before the line, which a text made of this one line does not
    // have.
    if (last_ == 0 && lines_[0].trailer.empty() && lines_[0].content == line) return;
    bool present;
    // A line of blanks only could also follow a CR LF inside a run of breaks, and a
    // text with breaks is no single line: search the text itself for those.
    bool blanksOnly = true;
    for (char c : line)
        blanksOnly = blanksOnly && isBlank(c);
    if (blanksOnly || line.find_first_of("\r\n") != std::string_view::npos) {
        present = naiveContains(line);
    } else {
        build(leadsBuilt_, &EditableList::indexLead);
        // Leads are sorted, so if any begins with `line`, the first one not below it does. As with
        // a plain search for CR LF and the line, a prefix is enough: "ab" counts as present when a
        // line "abc" stands there.
        auto it = leads_.lower_bound({std::string(line), INT_MIN});
        present = it != leads_.end() && startsWith(it->first, line);
    }
    if (present) return;
    std::string text = "\r\n";
    text += line;
    appendRaw(text);
}

bool EditableList::naiveContains(std::string_view line) const {
    Str all = text();
    std::string pattern = "\r\n";
    pattern += line;
    std::string_view whole(all.chars, static_cast<std::size_t>(all.length));
    std::size_t hit = whole.find(pattern);
    // A match at the very start of the text does not count; leadOf() keeps the same rule for the
    // index.
    if (hit == 0) hit = whole.find(pattern, 1);
    return hit != std::string_view::npos;
}

// Adds text at the end, splitting it into lines the way the line reader does.
void EditableList::appendRaw(std::string_view text) {
    // The last line may still grow, so it is indexed again along with the new ones.
    std::int32_t firstTouched = last_;
    for (char c : text) {
        // Looked up afresh for each byte, because adding a line can move the vector's storage. The
        // last line's trailer is the whole parsing state: while it is empty, bytes go to the
        // content; after a break, blanks extend the trailer and any other byte opens a new line.
        // Appending "\r\nx" to "a" thus ends line "a" and adds line "x".
        Line& l = lines_[static_cast<std::size_t>(last_)];
        if (l.trailer.empty()) {
            (isBreak(c) ? l.trailer : l.content) += c;
        } else if (isBlank(c)) {
            l.trailer += c;
        } else {
            Line added;
            added.content = std::string(1, c);
            added.prev = last_;
            std::int32_t index = static_cast<std::int32_t>(lines_.size());
            lines_[static_cast<std::size_t>(last_)].next = index;
            lines_.push_back(std::move(added));
            last_ = index;
        }
    }
    for (std::int32_t i = firstTouched; i >= 0; i = lines_[static_cast<std::size_t>(i)].next)
        refresh(i);
}

// Restores the line layout after line `i` changed: blanks at the start of a
// line other than the first belong to the break before it, and a line left
// empty there merges into that break.
void EditableList::settle(std::int32_t i) {
    if (i != 0) {
        Line& l = lines_[static_cast<std::size_t>(i)];
        Line& p = lines_[static_cast<std::size_t>(l.prev)];
        std::size_t blanks = 0;
        while (blanks < l.content.size() && isBlank(l.content[blanks]))
            ++blanks;
        if (blanks) {
            // With "\r\n" before it, a line "  cd" becomes "cd" and the break "\r\n  ", so the
            // joined text stays the same.
            p.trailer.append(l.content, 0, blanks);
            l.content.erase(0, blanks);
        }
        if (l.content.empty()) {
            p.trailer += l.trailer;
            std::int32_t next = l.next;
            unlink(i);
            // The next line now follows a longer trailer, and its lead is made from that trailer.
            refreshLead(next);
            return;
        }
    }
    refresh(i);
    // The next line's text is unchanged: only what precedes it may have.
    refreshLead(lines_[static_cast<std::size_t>(i)].next);
}

// Takes the line out of the chain but leaves its slot in the vector. Numbers are never reused, so
// positions held by a caller, even on a removed line, still compare in text order.
void EditableList::unlink(std::int32_t i) {
    unindex(i);
    Line& l = lines_[static_cast<std::size_t>(i)];
    l.alive = false;
    if (l.prev >= 0) lines_[static_cast<std::size_t>(l.prev)].next = l.next;
    if (l.next >= 0)
        lines_[static_cast<std::size_t>(l.next)].prev = l.prev;
    else
        last_ = l.prev;
    l.content.clear();
    l.folded.clear();
    l.trailer.clear();
}

void EditableList::refresh(std::int32_t i) {
    if (i < 0) return;
    unindex(i);
    index(i);
}

void EditableList::refreshLead(std::int32_t i) {
    if (i < 0 || !leadsBuilt_) return;
    Line& l = lines_[static_cast<std::size_t>(i)];
    if (l.hasLead) leads_.erase(l.lead);
    l.hasLead = false;
    indexLead(i);
}

// Erases by the stored iterators and the line number, not by the text, so it works after the
// content has already changed. The iterator lists must be emptied with it, since erased iterators
// may not be used again.
void EditableList::unindex(std::int32_t i) {
    Line& l = lines_[static_cast<std::size_t>(i)];
    for (auto it : l.anchors)
        anchors_.erase(it);
    for (auto it : l.plusTails)
        plusTails_.erase(it);
    l.anchors.clear();
    l.plusTails.clear();
    if (l.hasLead) leads_.erase(l.lead);
    l.hasLead = false;
    unindexOccurrences(i);
}

void EditableList::index(std::int32_t i) {
    Line& l = lines_[static_cast<std::size_t>(i)];
    // Folded even while no index is built, because a later build() and the key passes read
    // `folded` as it stands.
    l.folded = CaseFold::instance().fold(l.content);
    if (anchorsBuilt_) indexAnchors(i);
    if (plusTailsBuilt_) indexPlusTails(i);
    if (leadsBuilt_) indexLead(i);
    indexOccurrences(i);
}

void EditableList::indexAnchors(std::int32_t i) {
    Line& l = lines_[static_cast<std::size_t>(i)];
    const std::string& f = l.folded;
    // Takes each offset where a key could end, the line's end included: "ab,12" gives "ba" at 2
    // and "21,ba" at 5.
    for (std::size_t end = 1; end <= f.size(); ++end) {
        if (end < f.size() && !endsKey(l.content[end])) continue;
        std::size_t start = end > anchorLength ? end - anchorLength : 0;
        const ShortText before =
            ShortText::of(std::string_view(f).substr(start, end - start), true);
        l.anchors.push_back(anchors_.insert({before, i, static_cast<std::int32_t>(end)}).first);
    }
}

void EditableList::indexPlusTails(std::int32_t i) {
    Line& l = lines_[static_cast<std::size_t>(i)];
    const std::string& f = l.folded;
    for (std::size_t at = f.find('+'); at != std::string::npos; at = f.find('+', at + 1)) {
        const ShortText tail =
            ShortText::of(std::string_view(f).substr(at + 1, anchorLength), false);
        l.plusTails.push_back(
            plusTails_.insert({tail, i, static_cast<std::int32_t>(at + 1)}).first);
    }
}

void EditableList::indexLead(std::int32_t i) {
    Line& l = lines_[static_cast<std::size_t>(i)];
    std::string lead;
    if (!leadOf(i, lead)) return;
    // Stored whole, unlike the anchors, since the presence test must be able to match a line of
    // any length.
    lead += l.content;
    l.lead = leads_.insert({std::move(lead), i}).first;
    l.hasLead = true;
}

// Each index is built on its first use: many lists only ever need one of them.
void EditableList::build(bool& built, void (EditableList::*indexOne)(std::int32_t)) {
    if (built) return;
    built = true;
    for (std::int32_t i = 0; i >= 0; i = lines_[static_cast<std::size_t>(i)].next)
        (this->*indexOne)(i);
}

// What stands between the last CR LF before line `i` and its content, when a
// CR LF there can start an occurrence of a line (not at position 0 of the text,
// and with no other line break after it).
bool EditableList::leadOf(std::int32_t i, std::string& lead) const {
    const Line& l = lines_[static_cast<std::size_t>(i)];
    if (l.prev < 0) return false;
    const Line& p = lines_[static_cast<std::size_t>(l.prev)];
    // With the trailer "\r\n\t" and the content "ab" the lead is a tab, so a search for "ab" does
    // not match this line, while one for tab and "ab" does. A lone CR or LF after the last pair
    // rules a match out, because the searched line holds no breaks.
    std::size_t pair = p.trailer.rfind("\r\n");
    if (pair == std::string::npos) return false;
    if (p.trailer.find_first_of("\r\n", pair + 2) != std::string::npos) return false;
    if (l.prev == 0 && p.content.empty() && pair == 0) return false;
    lead = p.trailer.substr(pair + 2);
    return true;
}

namespace {

// Keeps what stands before the first comma, drops everything after it and puts the new CRC column
// there. The padding starts that column at offset 14 for texts of up to 12 bytes: 8 bytes, the
// comma and 5 blanks make 14. Longer texts get one blank.
std::string crcReplacement(std::string_view rest, std::uint32_t crc) {
    std::string text(rest.substr(0, rest.find(',')));
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    std::size_t blanks = text.size() < 12 ? 13 - text.size() : 1;
    text += ',';
    text.append(blanks, ' ');
    Str column = crcColumn(crc);
    text.append(column.chars, static_cast<std::size_t>(column.length));
    return text;
}

} // namespace

void mergeEntryLine(EditableList& target, const Str& line, MergeMode mode) {
    if (target.overflowed_) return;
    const CaseFold& fold = CaseFold::instance();
    std::string_view raw(line.chars, static_cast<std::size_t>(line.length));
    std::size_t first = 0;
    while (first < raw.size() && isBlank(raw[first]))
        ++first;
    // In this mode comment lines are appended as they are, without a key search or a presence
    // test.
    if (mode == MergeMode::AddOrReplace && first < raw.size() && raw[first] == ';') {
        target.appendLine(raw);
        return;
    }
    UpdateListEntry entry;
    if (!parseEntryLine(line, entry)) return;
    if (mode == MergeMode::UpdateCrc && !entry.crcPresent) return;

    // Adding an entry takes out its contrary: "+abc", "!abc" and "=abc" look for "-abc", while
    // "-abc" looks for "+abc".
    std::string opposite;
    if (mode == MergeMode::AddOrReplace) {
        if (entry.marker == '+' || entry.marker == '!' || entry.marker == '=')
            opposite = "-" + fold.fold(entry.name);
        else if (entry.marker == '-')
            opposite = "+" + fold.fold(entry.name);
    }
    std::string key = fold.fold(mode == MergeMode::UpdateCrc ? entry.name : entry.head);

    EditableList::Pos from;
    bool replaced = false;
    // Each round cuts at most one opposite entry at or after `from`, then handles the next place
    // of the key, until the key is not found any more.
    for (;;) {
        EditableList::Pos at;
        if (!opposite.empty() && target.findKey(opposite, from, at)) {
            target.cutToNextLine(at);
            target.trimEnd();
        }
        if (!target.findKey(key, from, at)) break;
        std::string replacement;
        if (mode == MergeMode::Remove) {
            target.cutToNextLine(at);
        } else {
            replacement = mode == MergeMode::AddOrReplace
                              ? std::string(raw)
                              : crcReplacement(target.lineFrom(at), entry.crc);
            // Tested before the write, so the text rewritten never passes the bound. Earlier
            // places may already be changed by then, which leaves the list half merged.
            if (target.rewritten_ + static_cast<std::int64_t>(replacement.size()) > maxRewritten) {
                target.overflowed_ = true;
                return;
            }
            target.replaceToLineEnd(at, replacement);
        }
        target.trimEnd();
        replaced = true;
        // Going on behind the replacement keeps the loop from finding the key it has just written
        // and never ending. After a removal the replacement is empty, so the search resumes at the
        // same place, where the following line may have moved up.
        from = {at.line, at.offset + static_cast<std::int32_t>(replacement.size())};
    }
    if (mode == MergeMode::AddOrReplace && !replaced) target.appendLineUnlessPresent(raw);
}

void mergeEntryLines(EditableList& target, const Str& source, MergeMode mode) {
    Str line;
    // Overflow is tested before each line, so the rest of the source is not read once the list is
    // unusable.
    for (const char* p = nextLine(source.chars, line, true); p && !target.overflowed();
         p = nextLine(p, line, true))
        mergeEntryLine(target, line, mode);
}
