/*
 * Holds a list whose every line has one strict shape, so that a merge finds the line to replace or
 * remove by a hash lookup on its key. Text comes in through `take`, which checks and splits it and
 * stores a copy; the lines and the index keys are views into those copies, so a copy must stay in
 * place while the list refers to it. `assign` starts the list afresh, `merge` edits it line by
 * line, and `text` joins what is left. Each of the two refuses with false: `assign` then leaves
 * the list empty, `merge` leaves it as it was.
 */
#include "update/list/KeyedEntryList.h"

#include <cstdint>
#include <cstring>

#include "core/CaseFold.h"

namespace {

// Far below the bound on what a merge may rewrite (EditableList.cpp): no merge
// this list takes can reach it, so it never has to stop half way.
constexpr std::int32_t maxSource = 1 << 20;

// What each byte may be in a line of the shape, looked up once per byte.
enum : unsigned char { nameByte = 1, digitByte = 2, upperHexByte = 4 };
// Classes combine as bits: '7' gets all three, 'A' is a name byte and an upper hex byte, 'a' a
// name byte only.
struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0; c < 256; ++c) {
            const bool digit = c >= '0' && c <= '9';
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            of[c] = static_cast<unsigned char>(
                (digit || letter || c == '_' || c == '.' ? nameByte : 0) | (digit ? digitByte : 0) |
                (digit || (c >= 'A' && c <= 'F') ? upperHexByte : 0));
        }
    }
};
constexpr ByteClasses byteClasses;
bool is(char c, unsigned char kind) {
    // Where char is signed, a byte above 127 would give a negative index without the cast.
    return (byteClasses.of[static_cast<unsigned char>(c)] & kind) != 0;
}
bool isNameByte(char c) {
    return is(c, nameByte);
}
bool isDigit(char c) {
    return is(c, digitByte);
}
bool isUpperHex(char c) {
    return is(c, upperHexByte);
}

} // namespace

// Folds case just as KeyEqual does, since keys that compare equal must hash alike for the index to
// find them.
std::size_t KeyedEntryList::KeyHash::operator()(std::string_view key) const {
    // FNV-1a over the folded bytes.
    const CaseFold& fold = CaseFold::instance();
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : key)
        hash = (hash ^ fold(c)) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
}

bool KeyedEntryList::KeyEqual::operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && CaseFold::instance().equal(a.data(), b.data(), a.size());
}

// The part of a line that identifies it, or an empty view when the line is outside the shape.
// "[12]" is its own key; "+ab.c, 0012ABCD" gives "+ab.c", so a new value for the same name meets
// the old line.
std::string_view KeyedEntryList::keyOf(std::string_view line) {
    if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
        for (std::size_t i = 1; i + 1 < line.size(); ++i)
            if (!isDigit(line[i])) return {};
        return line;
    }
    if (line.empty() || line.front() != '+') return {};
    std::size_t at = 1;
    while (at < line.size() && isNameByte(line[at]))
        ++at;
    if (at == 1 || at == line.size() || line[at] != ',') return {};
    const std::size_t nameEnd = at++;
    while (at < line.size() && line[at] == ' ')
        ++at;
    // Exactly eight characters must remain, so trailing blanks refuse the line.
    if (line.size() - at != 8) return {};
    for (; at < line.size(); ++at)
        if (!isUpperHex(line[at])) return {};
    return line.substr(0, nameEnd);
}

bool KeyedEntryList::take(const Str& text, std::vector<KeyedLine>& lines) {
    lines.clear();
    if (text.length > maxSource) return false;
    const std::string_view whole(text.chars, static_cast<std::size_t>(text.length));
    std::string_view rest = whole;
    while (!rest.empty()) {
        const std::size_t cut = rest.find("\r\n");
        const std::string_view line = rest.substr(0, cut);
        const std::string_view key = keyOf(line);
        // An empty line has no key either, so doubled breaks refuse the whole text.
        if (key.empty()) return false;
        lines.push_back({line, key});
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 2);
        // A break at the very end is outside the shape.
        if (rest.empty()) return false;
    }
    // The same places in the kept copy.
    const std::string& kept = texts_.emplace_back(whole);
    // Carries a view over by its offset, because the caller's text may not outlive the list.
    const auto moved = [&](std::string_view part) {
        return std::string_view(kept.data() + (part.data() - whole.data()), part.size());
    };
    for (KeyedLine& line : lines)
        line = {moved(line.text), moved(line.key)};
    return true;
}

bool KeyedEntryList::assign(const Str& text) {
    lines_.clear();
    index_.clear();
    texts_.clear();
    std::vector<KeyedLine> lines;
    if (!take(text, lines)) return false;
    index_.reserve(lines.size());
    lines_.reserve(lines.size());
    for (const KeyedLine& line : lines) {
        // A repeated key refuses the text: the index can hold just one line number per key.
        if (!index_.insert(line.key, lines_.size())) {
            lines_.clear();
            index_.clear();
            texts_.clear();
            return false;
        }
        lines_.push_back(line.text);
    }
    return true;
}

bool KeyedEntryList::merge(const Str& source, MergeMode mode) {
    if (mode != MergeMode::AddOrReplace && mode != MergeMode::Remove) return false;
    std::vector<KeyedLine> lines;
    if (!take(source, lines)) return false;
    for (const KeyedLine& line : lines) {
        if (mode == MergeMode::Remove) {
            std::size_t at = 0;
            // The slot is blanked, not erased, because the index holds positions and later lines
            // would shift. A key added again later goes to the end.
            if (index_.erase(line.key, &at)) lines_[at] = {};
            continue;
        }
        std::size_t* at = nullptr;
        if (index_.insertOrFind(line.key, lines_.size(), at))
            lines_.push_back(line.text);
        else
            lines_[*at] = line.text;
    }
    return true;
}

Str KeyedEntryList::text() const {
    std::size_t total = 0;
    for (std::string_view line : lines_)
        if (!line.empty()) total += (total ? 2 : 0) + line.size();
    // An empty slot is always a removed line, as `take` admits no empty ones.
    if (total == 0) return fromBytes("", 0, true);
    Str out;
    out.resize(static_cast<std::int32_t>(total));
    char* at = out.chars;
    for (std::string_view line : lines_) {
        if (line.empty()) continue;
        if (at != out.chars) {
            *at++ = '\r';
            *at++ = '\n';
        }
        std::memcpy(at, line.data(), line.size());
        at += line.size();
    }
    return out;
}
