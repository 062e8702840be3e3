/*
 * Holds the executable's path and the text that follows the program name on the command line, and
 * answers switch queries by scanning that text in place. initProcessValues has to run before
 * findSwitch and resolveConfigDirectory, which read what it stores. A pointer handed back through
 * `after` points into the searched text, so it lasts only as long as that text is unchanged.
 */
#include "core/CommandLine.h"

#include <cstring>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "platform/Files.h"
#include "platform/Process.h"

char moduleFileName[pathBufferSize] = "";
Str programArgumentsText;
char configDirectory[pathBufferSize] = "";

namespace {

// `a` may end before `n` bytes: strncmp stops at the terminator, and the folding loop tests for 0
// itself so that it does not read on.
bool sameCharacters(const char* a, const char* b, std::size_t n, bool caseSensitive) {
    if (caseSensitive) return std::strncmp(a, b, n) == 0;
    const CaseFold& fold = CaseFold::instance();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == 0 || fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

} // namespace

void initProcessValues() {
    storePath(moduleFileName, platform::moduleFileName().c_str());
    programArguments();
}

void programArguments() {
    std::string line = platform::processCommandLine();
    Str program;
    const char* rest = firstToken(program, line.c_str());
    programArgumentsText.assignText(rest ? rest : "");
}

int findSwitch(const char* name, bool caseSensitive, const char** after) {
    return findSwitchIn(programArgumentsText.chars, name, caseSensitive, after);
}

int findSwitchIn(const char* text, const char* name, bool caseSensitive, const char** after) {
    const char* wanted = name + 1; // the name without its "/"
    std::size_t wantedLength = std::strlen(wanted);
    const char* p = text;
    while (*p) {
        char c = *p;
        if (c == '"' || c == '\'') {
            const char* close = std::strchr(p + 1, c);
            // An unclosed quote hides the rest of the text, so the search ends there.
            if (!close) return 0;
            p = close + 1;
            continue;
        }
        ++p;
        // With the name "/dir:", the text -DIR:data matches when case is ignored and leaves
        // `after` at "data".
        if ((c == '/' || c == '-') && sameCharacters(p, wanted, wantedLength, caseSensitive)) {
            if (after) *after = p + wantedLength;
            return 1;
        }
    }
    return 0;
}

void resolveConfigDirectory() {
    // Cleared first, so that each early return below leaves "".
    configDirectory[0] = 0;
    const char* rest = nullptr;
    if (!findSwitch("/dir:", false, &rest) || *rest == 0) return;
    Str token;
    if (!firstToken(token, rest)) return;
    token.trimLeft();
    token.trimRight();
    if (token.empty()) return;
    char base[pathBufferSize];
    programDirectory(base, pathBufferSize, false);
    Str full;
    fullPath(full, token.chars, base, false);
    if (full.empty() || !platform::directoryExists(full.chars)) return;
    addSeparator(full);
    storePath(configDirectory, full.chars);
}
