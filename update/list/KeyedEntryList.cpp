#include "update/list/KeyedEntryList.h"

#include "core/CaseFold.h"

namespace {

// Far below the bound on what a merge may rewrite (EditableList.cpp): no merge
// this list takes can reach it, so it never has to stop half way.
constexpr std::int32_t maxSource = 1 << 20;

bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpperHex(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F');
}

} // namespace

std::string KeyedEntryList::keyOf(std::string_view line) {
    if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
        for (std::size_t i = 1; i + 1 < line.size(); ++i)
            if (!isDigit(line[i])) return {};
        return std::string(line);
    }
    if (line.empty() || line.front() != '+') return {};
    std::size_t at = 1;
    while (at < line.size() && isNameByte(line[at]))
        ++at;
    if (at == 1 || at == line.size() || line[at] != ',') return {};
    const std::size_t nameEnd = at++;
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (line.size() - at != 8) return {};
    for (; at < line.size(); ++at)
        if (!isUpperHex(line[at])) return {};
    return "+" + CaseFold::instance().fold(line.data() + 1, nameEnd - 1);
}

bool KeyedEntryList::split(const Str& text, std::vector<KeyedLine>& lines) {
    lines.clear();
    if (text.length > maxSource) return false;
    std::string_view rest(text.chars, static_cast<std::size_t>(text.length));
    while (!rest.empty()) {
        const std::size_t cut = rest.find("\r\n");
        const std::string_view line = rest.substr(0, cut);
        std::string key = keyOf(line);
        if (key.empty()) return false;
        lines.push_back({line, std::move(key)});
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 2);
        // A break at the very end is outside the shape.
        if (rest.empty()) return false;
    }
    return true;
}

bool KeyedEntryList::assign(const Str& text) {
    lines_.clear();
    index_.clear();
    std::vector<KeyedLine> lines;
    if (!split(text, lines)) return false;
    for (KeyedLine& line : lines) {
        if (!index_.emplace(std::move(line.key), lines_.size()).second) {
            lines_.clear();
            index_.clear();
            return false;
        }
        lines_.emplace_back(line.text);
    }
    return true;
}

bool KeyedEntryList::merge(const Str& source, MergeMode mode) {
    if (mode != MergeMode::AddOrReplace && mode != MergeMode::Remove) return false;
    std::vector<KeyedLine> lines;
    if (!split(source, lines)) return false;
    for (KeyedLine& line : lines) {
        auto found = index_.find(line.key);
        if (mode == MergeMode::Remove) {
            if (found == index_.end()) continue;
            lines_[found->second].clear();
            index_.erase(found);
        } else if (found != index_.end()) {
            lines_[found->second] = line.text;
        } else {
            index_.emplace(std::move(line.key), lines_.size());
            lines_.emplace_back(line.text);
        }
    }
    return true;
}

Str KeyedEntryList::text() const {
    std::string out;
    for (const std::string& line : lines_) {
        if (line.empty()) continue;
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}
