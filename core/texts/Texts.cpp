#include "core/texts/Texts.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/IniValue.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/Files.h"
#include "platform/Resources.h"

namespace {

// The active language: the chosen file and its text, read on the first lookup
// after a choice. A table is never changed once published; a choice or a load
// publishes a new one whole, so a reader on any thread sees one language,
// never a mix.
struct LanguageTable {
    std::string file;
    std::string text;
    bool loaded = false;
};

using TablePointer = std::shared_ptr<const LanguageTable>;

// Where the active table is published. The lock is held only to copy the
// pointer in or out; readers work on their copy.
class PublishedTable {
  public:
    TablePointer load() {
        std::lock_guard<std::mutex> hold(lock_);
        return table_;
    }
    void store(TablePointer table) {
        std::lock_guard<std::mutex> hold(lock_);
        table_ = std::move(table);
    }
    // Publishes `filled` when `seen` is still the published table; otherwise
    // false, and `seen` becomes the one published meanwhile.
    bool replace(TablePointer& seen, const TablePointer& filled) {
        std::lock_guard<std::mutex> hold(lock_);
        if (table_ != seen) {
            seen = table_;
            return false;
        }
        table_ = filled;
        return true;
    }

  private:
    std::mutex lock_;
    TablePointer table_ = std::make_shared<const LanguageTable>();
};

PublishedTable activeTable;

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

// The active table, its file read first when the choice is new. A choice made
// meanwhile wins over the table read here.
std::shared_ptr<const LanguageTable> currentTable() {
    std::shared_ptr<const LanguageTable> table = activeTable.load();
    if (table->loaded) return table;
    auto filled = std::make_shared<LanguageTable>();
    filled->file = table->file;
    filled->loaded = true;
    Str file;
    if (!table->file.empty() && file.readFile(table->file.c_str())) {
        const void* zero = std::memchr(file.chars, 0, static_cast<std::size_t>(file.length));
        std::size_t length = zero ? static_cast<const char*>(zero) - file.chars
                                  : static_cast<std::size_t>(file.length);
        if (length > languageTextSize - 1) length = languageTextSize - 1;
        filled->text.assign(file.chars, length);
    }
    TablePointer published = filled;
    if (activeTable.replace(table, published)) return published;
    return table->loaded ? table : published;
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
    auto chosen = std::make_shared<LanguageTable>();
    if (displayName && displayName[0]) {
        forEachLanguageFile([&](const char* path, const Str& name) {
            if (!name.equalsText(displayName)) return true;
            chosen->file.assign(path, std::strlen(path) < pathBufferSize - 1
                                          ? std::strlen(path)
                                          : static_cast<std::size_t>(pathBufferSize - 1));
            return false;
        });
    }
    activeTable.store(std::move(chosen));
}

Str chosenLanguageFile() {
    return fromText(activeTable.load()->file.c_str(), true);
}

int lookupLanguageText(int number, Str& out) {
    std::shared_ptr<const LanguageTable> table = currentTable();
    char key[24];
    std::snprintf(key, sizeof key, "\r\n%d=", number);
    const char* hit = std::strstr(table->text.c_str(), key);
    if (!hit) return 0;
    const char* start = hit + std::strlen(key);
    const char* end = start;
    while (*end && !isLineEnd(*end))
        ++end;
    if (end == start) {
        // An empty entry takes the next non-empty line whole.
        while (*start && isBlank(*start))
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

std::string loadedText(int number) {
    char buffer[512];
    loadText(number, buffer, static_cast<int>(sizeof buffer));
    return buffer;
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
