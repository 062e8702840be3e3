#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/FileStateRecord.h"
#include "tests/support/TempFolder.h"

// Moves every record of the cache file at `path` an hour past its file's
// times, as if the files had been recorded long after they were last written:
// a cycle run right after a test wrote its files then trusts the records.
// With `crcOf`, that file's record gets `crc` as its CRC instead. False when
// the file is not a whole cache file.
inline bool ageFileStates(const std::string& path, const std::string& crcOf = "",
                          std::uint32_t crc = 0) {
    std::string folder;
    std::vector<FileStateRecord> records;
    if (!decodeFileStates(TempFolder::read(path), folder, records)) return false;
    for (FileStateRecord& r : records) {
        platform::FileTime last =
            r.state.lastWrite > r.state.change ? r.state.lastWrite : r.state.change;
        r.recordedAt = last + 3600ULL * 10000000ULL;
        if (!crcOf.empty() && r.kind == ChecksumKind::crc32 && r.path.size() >= crcOf.size() &&
            r.path.compare(r.path.size() - crcOf.size(), crcOf.size(), crcOf) == 0)
            for (int i = 0; i < 4; ++i)
                r.digest[i] = static_cast<unsigned char>(crc >> (8 * i));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << encodeFileStates(folder, records);
    return true;
}
