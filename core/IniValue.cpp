#include "core/IniValue.h"

#include <utility>

void readIniValue(const Str& fileText, const char* key, Str& out, const char* defaultValue,
                  const char* joinSeparator) {
    Str pattern = fromText("\r\n", true);
    pattern.appendText(key);
    pattern.appendText("=");

    Str collected;
    bool found = false;
    std::int32_t from = 0;
    for (;;) {
        Str rest = fileText.substring(from, -1, false);
        std::int32_t hit = rest.findNoCase(pattern.chars, pattern.length);
        if (hit < 0) break;
        found = true;
        std::int32_t start = from + hit + pattern.length;
        std::int32_t end = start;
        while (end < fileText.length && fileText.chars[end] != '\r' && fileText.chars[end] != '\n')
            ++end;
        Str value = fileText.substring(start, end - start, true);
        value.trimLeft();
        value.trimRight();
        if (!joinSeparator || collected.empty()) {
            collected = std::move(value);
        } else if (!value.empty()) {
            collected.appendText(joinSeparator);
            collected.appendStr(value);
        }
        from = start; // just after the pattern of this hit
    }
    if (found) {
        out = std::move(collected);
    } else if (defaultValue) {
        out.assignText(defaultValue);
    } else {
        out.release();
    }
}
