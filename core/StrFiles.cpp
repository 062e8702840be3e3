/*
 * Moves whole files between disk and a counted string, looping over partial reads and writing the
 * text in one call.
 */
#include <cstdlib>

#include "core/Str.h"
#include "platform/Files.h"

int Str::readFile(const char* fileName, platform::FileTime* lastWrite) {
    platform::File file;
    if (!file.openRead(fileName, platform::Share::read)) return 0;
    std::uint64_t size = 0;
    // Whole files live in one value; anything that cannot be counted in 31 bits is refused.
    if (!file.size(size) || size > 0x7FFFFFFEu) return 0;
    // Filled apart from this value, so a failed read leaves the old text in place.
    Str text;
    text.resize(static_cast<std::int32_t>(size));
    std::uint64_t done = 0;
    while (done < size) {
        long long n = file.read(text.chars + done, static_cast<std::size_t>(size - done));
        if (n < 0) return 0;
        if (n == 0) break;
        done += static_cast<std::uint64_t>(n);
    }
    if (lastWrite) file.lastWriteTime(*lastWrite);
    *this = std::move(text);
    return 1;
}

int Str::writeFile(const char* fileName, const platform::FileTime* time) const {
    platform::File file;
    if (!file.create(fileName)) return 0;
    bool ok = file.write(chars, static_cast<std::size_t>(length));
    // Set after the write, which would otherwise move the last-write time again.
    if (time) file.setTimes(*time, *time, *time);
    return ok ? 1 : 0;
}
