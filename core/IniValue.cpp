#include "core/IniValue.h"

#include <string_view>
#include <utility>

void readIniValue(const Str& fileText, const char* key, Str& out, const char* defaultValue,
                  const char* joinSeparator) {
    // A hit starts at a CR LF: the comparison without regard to case runs only
    // there, not at every byte of the file (settings loading looks up dozens of
    // keys in the same text).
    Str name = fromText(key, true);
    name.appendText("=");
    const std::string_view text(fileText.chars, static_cast<std::size_t>(fileText.length));
    const auto nameLength = static_cast<std::size_t>(name.length);

    Str collected;
    bool found = false;
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
         at = text.find("\r\n", at + 1)) {
        const std::size_t start = at + 2 + nameLength;
        if (start > text.size()) break;
        if (compareNoCase(text.data() + at + 2, name.chars, name.length) != 0) continue;
        found = true;
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        Str value = fileText.substring(static_cast<std::int32_t>(start),
                                       static_cast<std::int32_t>(end - start), true);
        value.trimLeft();
        value.trimRight();
        if (!joinSeparator || collected.empty()) {
            collected = std::move(value);
        } else if (!value.empty()) {
            collected.appendText(joinSeparator);
            collected.appendStr(value);
        }
        at = start - 1; // the next hit starts after this one's "="
    }
    if (found) {
        out = std::move(collected);
    } else if (defaultValue) {
        out.assignText(defaultValue);
    } else {
        out.release();
    }
}
