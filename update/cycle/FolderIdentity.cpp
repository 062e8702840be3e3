#include "update/cycle/FolderIdentity.h"

#include <string>

#include "core/Str.h"
#include "platform/Files.h"
#include "platform/TempFiles.h"

bool sameFolder(const char* a, const char* b) {
    unsigned number = 0;
    std::string created;
    if (!platform::createUniqueFile(a, "Zolk", number, created)) return false;
    bool same = false;
    std::string other = platform::uniqueFileName(b, "Zolk", number);
    if (!other.empty()) {
        // Write the second name into the file and read it back through that name.
        Str mark = Str::borrow(other.c_str());
        Str back;
        same = mark.writeFile(created.c_str()) && back.readFile(other.c_str()) && back.equals(mark);
    }
    platform::deleteFile(created.c_str());
    return same;
}
