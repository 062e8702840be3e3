/*
 * Builds the expanded text in one pass from left to right, copying the stretches between percent
 * signs and looking up each enclosed name. With X set to 1, "a%%b%X%c" becomes "a%b1c".
 */
#include "update/programs/VariableExpansion.h"

#include <cstring>
#include <string>

#include "platform/Environment.h"

void expandVariables(Str& text) {
    const char* p = text.chars;
    const char* end = text.chars + text.length;
    // Text without a percent sign is left untouched, with no copy made.
    if (!std::memchr(p, '%', static_cast<std::size_t>(end - p))) return;
    std::string out;
    while (p < end) {
        const char* open =
            static_cast<const char*>(std::memchr(p, '%', static_cast<std::size_t>(end - p)));
        if (!open) {
            out.append(p, end);
            break;
        }
        out.append(p, open);
        const char* close = static_cast<const char*>(
            std::memchr(open + 1, '%', static_cast<std::size_t>(end - open - 1)));
        if (!close) {
            out.append(open, end);
            break;
        }
        if (close == open + 1) {
            out += '%';
        } else {
            std::string value;
            if (platform::environmentVariable(std::string(open + 1, close).c_str(), value))
                out += value;
        }
        // Scanning resumes behind the closing sign in the source text, so percent signs within an
        // inserted value are never interpreted.
        p = close + 1;
    }
    text = fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}
