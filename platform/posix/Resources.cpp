/*
 * Looks up a text by number in the built-in table and copies it, cut if needed, into the caller's
 * buffer.
 */
#include "platform/Resources.h"

#include <cstring>

#include "platform/posix/StringTable.h"

namespace platform {

int loadString(int number, char* buffer, int size) {
    if (size <= 0) return 0;
    buffer[0] = 0;
    for (int i = 0; i < stringTableSize; ++i) {
        if (stringTable[i].number != number) continue;
        std::size_t n = std::strlen(stringTable[i].text);
        // One byte is kept for the terminator: a size of 8 takes at most 7 bytes of text.
        if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
        std::memcpy(buffer, stringTable[i].text, n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    return 0;
}

} // namespace platform
