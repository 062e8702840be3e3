#include "core/texts/Texts.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/IniValue.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "platform/Resources.h"

namespace {

// The language state, shared by the window and update threads without a lock
// (see Texts.h). The last byte of each buffer only ever holds 0, so both stay
// terminated whatever a concurrent writer is doing.
char chosenFile[pathBufferSize];
char loadedText[languageTextSize];
// 0 when loadedText must be read again before the next lookup.
std::atomic<int> loadedFlag{0};

bool isBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Copies at most `size` - 1 bytes of `text` and a terminator.
void copyBounded(char* buffer, int size, const char* text, std::size_t length) {
    auto limit = static_cast<std::size_t>(size - 1);
    std::size_t n = length < limit ? length : limit;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

void reloadIfNeeded() {
    // Only the thread that flips the flag reloads; another thread looking a
    // text up meanwhile reads the buffer as it stands.
    if (loadedFlag.exchange(1, std::memory_order_acq_rel) != 0) return;
    char path[pathBufferSize];
    std::memcpy(path, chosenFile, sizeof path);
    path[pathBufferSize - 1] = 0;
    std::memset(loadedText, 0, languageTextSize);
    if (!path[0]) return;
    Str file;
    if (!file.readFile(path)) return;
    const void* zero = std::memchr(file.chars, 0, static_cast<std::size_t>(file.length));
    std::size_t length =
        zero ? static_cast<const char*>(zero) - file.chars : static_cast<std::size_t>(file.length);
    if (length > languageTextSize - 1) length = languageTextSize - 1;
    std::memcpy(loadedText, file.chars, length);
}

// Calls `visit` with the full path and display name of every valid language
// file beside the executable (a readable "*.lng" file with the header and a
// non-empty name), in the order the file search returns them, until it
// returns false.
void forEachLanguageFile(const std::function<bool(const char* path, const Str& name)>& visit) {
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, false);
    addSeparator(folder);
    std::size_t folderLength = std::strlen(folder);
    platform::listDirectory(folder, [&](const platform::DirectoryEntry& entry) {
        if (entry.isDirectory || !matchesMask(entry.name.c_str(), "*.lng")) return true;
        if (folderLength + entry.name.size() >= static_cast<std::size_t>(pathBufferSize))
            return true;
        char path[pathBufferSize];
        std::memcpy(path, folder, folderLength);
        std::memcpy(path + folderLength, entry.name.c_str(), entry.name.size() + 1);
        Str text;
        if (!text.readFile(path)) return true;
        Str name = languageDisplayName(text);
        if (name.empty()) return true;
        return visit(path, name);
    });
}

} // namespace

Str languageDisplayName(const Str& fileText) {
    Str name;
    auto headerLength = static_cast<std::int32_t>(std::strlen(languageHeader));
    if (fileText.length < headerLength ||
        compareNoCase(fileText.chars, languageHeader, headerLength) != 0)
        return name;
    readIniValue(fileText, "Language", name, nullptr, nullptr);
    return name;
}

void selectLanguage(const char* displayName) {
    chosenFile[0] = 0;
    if (displayName && displayName[0]) {
        forEachLanguageFile([&](const char* path, const Str& name) {
            if (!name.equalsText(displayName)) return true;
            copyBounded(chosenFile, pathBufferSize, path, std::strlen(path));
            return false;
        });
    }
    loadedFlag.store(0, std::memory_order_release);
}

Str chosenLanguageFile() {
    return fromText(chosenFile, true);
}

int lookupLanguageText(int number, Str& out) {
    reloadIfNeeded();
    char key[24];
    std::snprintf(key, sizeof key, "\r\n%d=", number);
    const char* hit = std::strstr(loadedText, key);
    if (!hit) return 0;
    const char* start = hit + std::strlen(key);
    const char* end = start;
    while (*end && !isLineEnd(*end))
        ++end;
    if (end == start) {
        // An empty entry takes the next non-empty line whole.
        while (*start && isBlankOrControl(*start))
            ++start;
        end = start;
        while (*end && !isLineEnd(*end))
            ++end;
    }
    out = fromBytes(start, static_cast<std::int32_t>(end - start), true);
    return 1;
}

int loadText(int number, char* buffer, int size) {
    if (size <= 0) return 0;
    Str text;
    if (lookupLanguageText(number, text)) {
        copyBounded(buffer, size, text.chars, static_cast<std::size_t>(text.length));
        return 1;
    }
    return platform::loadString(number, buffer, size);
}

std::vector<Str> languageNames() {
    std::vector<Str> names;
    forEachLanguageFile([&](const char*, const Str& name) {
        for (const Str& listed : names) {
            if (listed.length >= name.length &&
                compareNoCase(listed.chars, name.chars, name.length) == 0)
                return true;
        }
        names.push_back(fromStr(name, true));
        return true;
    });
    return names;
}
